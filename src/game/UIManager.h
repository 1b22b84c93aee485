// The game state machine: holds Start, Process, Win or Fail, shows the state's panel and
// announces every change through OnStateChanged. Gameplay components subscribe or read CurentState.
#pragma once

#include "platform/content/ComponentNeeds.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "ui/Panel.h"

#include <map>

namespace oob {

// Begins in Start without showing a panel or raising an event, so the start panel's first
// appearance does not come from SetCurentState.
class UIManager : public Component {
public:
    enum class State : int { Start = 0, Process = 1, Win = 2, Fail = 3 };

    using Component::Component;
    // Valid only after OnCreated has run; test IsRegistered first where the manager may be gone,
    // as CameraSystem does when it is destroyed.
    static UIManager& Default() { return *_default.Get(); }
    static bool IsRegistered() { return static_cast<bool>(_default); }

    void OnCreated() override;

    State CurentState() const { return _curentState; }
    void SetCurentState(State value);

    Ref<Panel> _startPanel;
    Ref<Panel> _processPanel;
    Ref<Panel> _winPanel;
    Ref<Panel> _failPanel;
    // Raised with the old state, then the new one, after both panels have been told to switch.
    // Handlers need the second argument to learn the new state.
    Event<State, State> OnStateChanged;

    template <class F>
    static void Describe(F& f) {
        // All four panels are required because SetCurentState dereferences them without a check.
        f.Field("_startPanel", &UIManager::_startPanel, Required{});
        f.Field("_processPanel", &UIManager::_processPanel, Required{});
        f.Field("_winPanel", &UIManager::_winPanel, Required{});
        f.Field("_failPanel", &UIManager::_failPanel, Required{});
    }
    static void Needs(ComponentNeeds& n) { n.Single(); }

private:
    static Ref<UIManager> _default;
    std::map<State, Ref<Panel>> _stateToPanel;
    State _curentState = State::Start;
};

const char* ToString(UIManager::State state);

}  // namespace oob
