/*
 * Puts one fixed prompt on the process panel whenever the UI state becomes Process, and removes
 * itself before subscribing when tutorials are off.
 */
#include "tutorial/SecondTutorial.h"

#include "platform/core/SceneObject.h"

namespace oob {

void SecondTutorial::OnFirstEnabled() {
    if (!GameData::Default().enableTutorial) {
        Object().RemoveComponent(*this);
        return;
    }
    _stateHandler = UIManager::Default().OnStateChanged.Add(
        [this](UIManager::State o, UIManager::State n) { HandleOnUiStateChange(o, n); });
}

void SecondTutorial::OnDestroyed() {
    // The handle is still zero if the component removed itself in OnFirstEnabled.
    if (_stateHandler && UIManager::IsRegistered()) UIManager::Default().OnStateChanged.Remove(_stateHandler);
}

void SecondTutorial::HandleOnUiStateChange(UIManager::State, UIManager::State n) {
    if (n == UIManager::State::Process) ProcessPanel::Default().SetTutorialText(kGlassText);
}

}  // namespace oob
