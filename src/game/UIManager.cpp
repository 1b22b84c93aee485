/*
 * Maps each state to its panel on creation, then carries out transitions: show the new panel, hide
 * the old one, notify subscribers, store the state. Asking for the current state does nothing, so
 * subscribers hear of real changes only.
 */
#include "game/UIManager.h"

namespace oob {

Ref<UIManager> UIManager::_default;

void UIManager::OnCreated() {
    _default = this;
    _stateToPanel[State::Start] = _startPanel;
    _stateToPanel[State::Process] = _processPanel;
    _stateToPanel[State::Win] = _winPanel;
    _stateToPanel[State::Fail] = _failPanel;
}

void UIManager::SetCurentState(State value) {
    if (value == _curentState) return;
    _stateToPanel[value]->ShowPanel();
    _stateToPanel[_curentState]->HidePanel();
    if (OnStateChanged.HasHandlers()) OnStateChanged.Raise(_curentState, value);
    // Stored last: every handler above still reads the old state.
    _curentState = value;
}

const char* ToString(UIManager::State state) {
    switch (state) {
        case UIManager::State::Start: return "Start";
        case UIManager::State::Process: return "Process";
        case UIManager::State::Win: return "Win";
        case UIManager::State::Fail: return "Fail";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "?";
}

}  // namespace oob
