// Chooses which of the level's three virtual cameras shows the game (start, run, win) by their
// priorities, and freezes the run camera where the character was when the level fails.
#pragma once

#include "game/UIManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

#include <map>

namespace oob {

class CameraSystem : public Component {
public:
    enum class State : int { Start = 0, Process = 1, Win = 2 };

    using Component::Component;
    static CameraSystem& Default() { return *_default.Get(); }
    static bool IsRegistered() { return static_cast<bool>(_default); }

    void OnCreated() override;
    void OnFirstEnabled() override;
    void OnDestroyed() override;

    State CurentState() const { return _curentState; }
    void SetCurentState(State value);
    void HandleOnUIStateChanged(UIManager::State oldState, UIManager::State newState);

    Ref<SceneObject> _cameraTarget;  // authored, read by nothing
    Ref<SceneObject> _playerBody;    // authored, read by nothing
    Ref<VirtualCamera> _startCam;
    Ref<VirtualCamera> _processCam;
    Ref<VirtualCamera> _winCam;

    template <class F>
    static void Describe(F& f) {
        f.Field("_cameraTarget", &CameraSystem::_cameraTarget);
        f.Field("_playerBody", &CameraSystem::_playerBody);
        f.Field("_startCam", &CameraSystem::_startCam, Required{});
        f.Field("_processCam", &CameraSystem::_processCam, Required{});
        f.Field("_winCam", &CameraSystem::_winCam, Required{});
    }
    static void Needs(ComponentNeeds& n) { n.InScene<UIManager>(); }

private:
    static Ref<CameraSystem> _default;
    std::map<State, Ref<VirtualCamera>> _stateToCam;
    State _curentState = State::Start;
    EventHandle _stateHandler = 0;
};

const char* ToString(CameraSystem::State state);

}  // namespace oob
