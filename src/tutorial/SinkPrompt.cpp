/*
 * Keeps two layers of subscriptions: one state handler for the component's life, and one drown
 * handler per pool, replaced whenever the state becomes Process, whose events fill or blank the
 * tutorial line.
 */
#include "tutorial/SinkPrompt.h"

#include "platform/core/SceneObject.h"
#include "tutorial/FirstTutorial.h"

namespace oob {

void SinkPrompt::OnFirstEnabled() {
    _stateHandler = UIManager::Default().OnStateChanged.Add(
        [this](UIManager::State o, UIManager::State n) { HandleOnUiStateChange(o, n); });
}

void SinkPrompt::OnDestroyed() {
    Unsubscribe();
    // Both kinds of handler capture this, so neither may outlive the component; a handle still 0
    // means nothing was subscribed.
    if (_stateHandler && UIManager::IsRegistered()) UIManager::Default().OnStateChanged.Remove(_stateHandler);
}

void SinkPrompt::HandleOnUiStateChange(UIManager::State, UIManager::State n) {
    if (n != UIManager::State::Process) return;
    // Each start of play follows a level build: the pools are new.
    Unsubscribe();
    for (OobleckSimulation* pool : LevelManager::Default().Object().GetComponentsInChildren<OobleckSimulation>()) {
        if (pool->tutorialDeep) continue;  // the first tutorial's
        const EventHandle handle =
            pool->OnPlayerDrownStateChange.Add([this](bool arg) { HandlePlayerDrownStateChange(arg); });
        _pools.emplace_back(pool, handle);
    }
}

void SinkPrompt::HandlePlayerDrownStateChange(bool arg) {
    ProcessPanel::Default().SetTutorialText(arg ? FirstTutorial::kTapText : "");
}

void SinkPrompt::Unsubscribe() {
    for (auto& [pool, handle] : _pools) {
        // The Ref is tested because a pool from the previous start of play may be gone with its
        // level.
        if (pool) pool->OnPlayerDrownStateChange.Remove(handle);
    }
    _pools.clear();
}

}  // namespace oob
