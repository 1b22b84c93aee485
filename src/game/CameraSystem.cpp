/*
 * Gives the camera of the state being entered priority 1 and the one being left 0, looking both up
 * in a map filled on creation. Camera states change only through SetCurentState; the UI state
 * machine is listened to just for Fail, which retargets the run camera.
 */
#include "game/CameraSystem.h"

#include "platform/core/Scene.h"
#include "platform/core/Trace.h"

namespace oob {

Ref<CameraSystem> CameraSystem::_default;

void CameraSystem::OnCreated() {
    _default = this;
    _stateToCam[State::Start] = _startCam;
    _stateToCam[State::Process] = _processCam;
    _stateToCam[State::Win] = _winCam;
}

void CameraSystem::OnFirstEnabled() {
    _stateHandler = UIManager::Default().OnStateChanged.Add(
        [this](UIManager::State from, UIManager::State to) { HandleOnUIStateChanged(from, to); });
}

void CameraSystem::OnDestroyed() {
    // The handler captures this, so it must not outlive the component. The UI manager may already
    // be gone by then, hence the second test.
    if (_stateHandler && UIManager::IsRegistered()) UIManager::Default().OnStateChanged.Remove(_stateHandler);
}

void CameraSystem::SetCurentState(State value) {
    // Asking for Start at the beginning returns here, so authored priorities hold until the first
    // real change.
    if (value == _curentState) return;
    _stateToCam[value]->priority = 1;
    _stateToCam[_curentState]->priority = 0;
    Trace::Emit("camera", {{"from", ToString(_curentState)}, {"to", ToString(value)}});
    _curentState = value;
}

void CameraSystem::HandleOnUIStateChanged(UIManager::State, UIManager::State newState) {
    if (newState != UIManager::State::Fail) return;
    SceneObject& target = GetScene().CreateObject("fail Target");
    target.SetParent(Object().Parent(), true);
    // Read before lookAt is replaced below, while it still gives the old target's position.
    target.SetWorldPosition(_processCam->lookAt->WorldPosition());
    _processCam->lookAt = &target;
    _processCam->follow = &target;
}

const char* ToString(CameraSystem::State state) {
    switch (state) {
        case CameraSystem::State::Start: return "Start";
        case CameraSystem::State::Process: return "Process";
        case CameraSystem::State::Win: return "Win";
    }
    return "?";
}

}  // namespace oob
