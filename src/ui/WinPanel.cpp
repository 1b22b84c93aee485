/*
 * Announces the passed level with a sound and a title whenever the panel is shown, and leads on
 * from its button.
 */
#include "ui/WinPanel.h"

#include "audio/SoundHolder.h"
#include "game/LevelManager.h"
#include "game/UIManager.h"

#include <fmt/format.h>

namespace oob {

void WinPanel::OnCreated() {
    _panel = GetComponent<Panel>();
    _panel->onPanelShow.Add([this] { HandleOnPanelShow(); });
}

void WinPanel::OnFirstEnabled() {
    _nextButton->onClick.Add([this] { HandleOnButtonClick(); });
}

void WinPanel::HandleOnPanelShow() {
    SoundHolder::Default().PlayFromSoundPack("Win", false);
    _title->SetText(fmt::format("Level {} passed!", LevelManager::Default().CurrentLevelCount()));
}

void WinPanel::HandleOnButtonClick() {
    // The level moves on before the state does, so a start screen shown by the change reads the
    // new number.
    LevelManager::Default().NextLevel();
    UIManager::Default().SetCurentState(UIManager::State::Start);
    SoundHolder::Default().PlayFromSoundPack("MenuButton", false);
}

}  // namespace oob
