/*
 * Path speed is set per frame, while the body's facing and the win test run in the fixed step; the
 * UI state decides what each of them does. Speed has two ways to reach zero: a hard stop outside
 * play, during a snatch or in an exit jump, and an eased one in a pool or as a ragdoll. Reaching
 * the end of the path on a surface calls Win, which moves the camera and the UI to their win
 * states.
 */
#include "player/PlayerLifecycle.h"

#include "game/CameraSystem.h"
#include "game/GameData.h"
#include "game/UIManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/core/Trace.h"
#include "platform/path/PathFollower.h"
#include "player/PlayerJumpControll.h"
#include "player/PlayerPhysics.h"
#include "player/PlayerRagdoll.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace oob {

Ref<PlayerLifecycle> PlayerLifecycle::_default;

namespace {

// Normalised linear interpolation along the shorter arc, the factor clamped to 0..1.
glm::quat Nlerp(glm::quat from, glm::quat to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation, so flipping the sign changes only the
    // route taken.
    if (glm::dot(from, to) < 0) to = -to;
    return glm::normalize(from * (1 - t) + to * t);
}

}  // namespace

void PlayerLifecycle::OnFirstEnabled() {
    _follower = GetComponent<PathFollower>();
    _physics = GetComponentInChildren<PlayerPhysics>(true);
    _ragdoll = GetComponentInChildren<PlayerRagdoll>(true);
    _jump = GetComponentInChildren<PlayerJumpControll>(true);
}

float PlayerLifecycle::Speed() const { return _follower ? _follower->FollowSpeed() : 0.0f; }

// The player is authored with its body parts; a root without them (a stand-in) only holds still.
void PlayerLifecycle::OnFrame() {
    if (!_follower) return;
    if (isSnatching || UIManager::Default().CurentState() != UIManager::State::Process || !_jump || !_physics ||
        !_ragdoll || _jump->IsObleckExitJump()) {
        // Set at once rather than eased, so the run afterwards builds up again from 0.
        _follower->SetFollowSpeed(0);
        return;
    }
    const bool stopping = _physics->IsInObleck() || _ragdoll->IsRagdolled();
    const float target = stopping ? 0.0f : GameData::Default().playerSpeed;
    // The clamp prevents overshoot on long frames. From 0 toward 10 with a frame of 0.02 s, t is
    // 0.1 and the speed becomes 1; from 0.2 s up it reaches the target in one frame.
    const float t = std::clamp(5.0f * static_cast<float>(GetTime().deltaTime), 0.0f, 1.0f);
    const float speed = _follower->FollowSpeed();
    _follower->SetFollowSpeed(speed + (target - speed) * t);
}

void PlayerLifecycle::OnFixedStep() {
    BodyFacing(static_cast<float>(GetTime().deltaTime));
    // A player who passes the end in the air wins only on touching a surface. The Process test
    // keeps the win from repeating once the UI has moved on.
    if (_follower && _physics && UIManager::Default().CurentState() == UIManager::State::Process &&
        _follower->Progress() >= 1.0 && _physics->IsOnSurface()) {
        Win();
    }
}

void PlayerLifecycle::BodyFacing(float h) {
    if (Object().ChildCount() == 0) return;
    SceneObject& body = Object().Child(0);
    switch (UIManager::Default().CurentState()) {
        case UIManager::State::Start:
        case UIManager::State::Win: {
            const Camera* camera = Camera::Main();
            if (!camera) return;
            const glm::vec3 d = camera->Object().WorldPosition() - body.WorldPosition();
            // Height is ignored, leaving a pure yaw measured from +z: an offset of (0, 3, 5) gives
            // 0, and (5, 3, 0) gives a quarter turn.
            const glm::quat target = glm::angleAxis(std::atan2(d.x, d.z), glm::vec3(0, 1, 0));
            body.SetLocalRotation(Nlerp(body.LocalRotation(), target, 10 * h));
            break;
        }
        case UIManager::State::Process:
            // Identity lines the body up with its parent, the root that travels along the path.
            body.SetLocalRotation(Nlerp(body.LocalRotation(), glm::quat(1, 0, 0, 0), 30 * h));
            break;
        case UIManager::State::Fail: break;
    }
}

void PlayerLifecycle::Win() {
    Trace::Emit("win");
    // Listeners are called before the camera and UI states change.
    OnWin.Raise();
    CameraSystem::Default().SetCurentState(CameraSystem::State::Win);
    UIManager::Default().SetCurentState(UIManager::State::Win);
}

}  // namespace oob
