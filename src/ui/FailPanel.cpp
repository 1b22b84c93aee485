/*
 * Refreshes the fail screen each time its panel is shown, and on a click selects the current level
 * again and returns the UI to Start.
 */
#include "ui/FailPanel.h"

#include "audio/SoundHolder.h"
#include "game/LevelManager.h"
#include "game/UIManager.h"

#include <fmt/format.h>

namespace oob {

void FailPanel::OnCreated() {
    _panel = GetComponent<Panel>();
    _panel->onPanelShow.Add([this] { HandleOnPanelShow(); });
}

void FailPanel::OnFirstEnabled() {
    _restartButton->onClick.Add([this] { HandleOnButtonClick(); });
}

void FailPanel::HandleOnPanelShow() {
    SoundHolder::Default().PlayFromSoundPack("Fail", false);
    _title->SetText(fmt::format("Level {} failed!", LevelManager::Default().CurrentLevelCount()));
}

void FailPanel::HandleOnButtonClick() {
    auto& levels = LevelManager::Default();
    // Selected before the state changes, so handlers of Start run with the new selection made.
    levels.SelectLevel(levels.CurrentLevelIndex, false);
    UIManager::Default().SetCurentState(UIManager::State::Start);
    SoundHolder::Default().PlayFromSoundPack("MenuButton", false);
}

}  // namespace oob
