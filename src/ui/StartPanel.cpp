#include "ui/StartPanel.h"

#include "audio/SoundHolder.h"
#include "game/CameraSystem.h"
#include "game/LevelManager.h"
#include "game/UIManager.h"
#include "platform/core/SceneObject.h"
#include "ui/MoneyManager.h"

#include <fmt/format.h>

namespace oob {

void StartPanel::OnCreated() {
    _panel = GetComponent<Panel>();
    _panel->onPanelShow.Add([this] { HandleOnPanelShow(); });
}

void StartPanel::OnFirstEnabled() {
    HandleOnPanelShow();
    _buttonStart->onClick.Add([this] { HandleOnButtonStart(); });
}

void StartPanel::HandleOnPanelShow() {
    _title->SetText(fmt::format("Level {}", LevelManager::Default().CurrentLevelCount()));
    _coinCointer->SetText(fmt::format("{}<sprite index=0>", MoneyManager::GetMoney()));
}

void StartPanel::HandleOnButtonStart() {
    UIManager::Default().SetCurentState(UIManager::State::Process);
    // No camera system when no level could be built (an entry without a template) or the level has none.
    if (CameraSystem::IsRegistered()) CameraSystem::Default().SetCurentState(CameraSystem::State::Process);
    SoundHolder::Default().PlayFromSoundPack("MenuButton", false);
}

}  // namespace oob
