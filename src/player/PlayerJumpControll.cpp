/*
 * Each frame compares the pointer with what PlayerPhysics says about the body and starts or cuts a
 * jump. A jump is a tween on the body's height, with the physics' jump state switched on at its
 * start and off when it completes or is stopped. _obleckExitJump marks a jump out of a pool, which
 * letting go of the pointer does not cut short. Pool touches and punches arrive as physics events
 * and can restart or end the rise between frames.
 */
#include "player/PlayerJumpControll.h"

#include "audio/SoundHolder.h"
#include "game/GameData.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "player/PlayerPhysics.h"

namespace oob {

void PlayerJumpControll::OnFirstEnabled() {
    _physics = GetComponent<PlayerPhysics>();
    _physics->OnObleckTouch.Add([this] { HandleOnObleckTouch(); });
    _physics->OnPunch.Add([this] { HandleOnPunch(); });
    _stateHandler = UIManager::Default().OnStateChanged.Add(
        [this](UIManager::State from, UIManager::State to) { HandleOnUiStateChanged(from, to); });
    // Stays off until play starts; the UI subscription made above is what switches it on again.
    SetEnabled(false);
}

void PlayerJumpControll::OnDestroyed() {
    // The UI manager may already be gone when this is destroyed, and a handle of 0 means nothing
    // was subscribed.
    if (_stateHandler && UIManager::IsRegistered()) UIManager::Default().OnStateChanged.Remove(_stateHandler);
}

void PlayerJumpControll::OnFrame() {
    const Input& input = GetInput();
    const Time& time = GetTime();
    // The press that tapped PLAY is no jump; and while fixed steps stand still (time scale 0) nothing starts.
    if (time.frameCount == _playStartFrame || time.timeScale <= 0) {
        // A release still counts while new jumps are barred, or the rise would carry on after the
        // pointer was let go.
        if (!input.Held() && _jumpTween.IsActive() && !_obleckExitJump) StopJump();
        return;
    }
    // In click mode only a fresh press jumps; otherwise holding is enough, so a held pointer jumps
    // again on landing.
    const bool pressed = GameData::Default().jumpOnClik ? input.Pressed() : input.Held();
    const bool canJump = _physics->IsOnSurface() || (_physics->IsInObleck() && _physics->IsObleckExitJump());
    if (pressed && canJump) Jump();
    if (!input.Held() && _jumpTween.IsActive() && !_obleckExitJump) StopJump();
}

void PlayerJumpControll::Jump() {
    // Raised on every call, including the restarts by a held pointer, and before the jump state
    // changes.
    OnJump.Raise();
    // A held pointer restarts the rise every frame until the body leaves the ground: one take-off, one sound.
    if (!_jumpTween.IsActive()) SoundHolder::Default().PlayFromSoundPack("Jump", false);
    _jumpTween.Kill();
    _physics->ToggleJumpState(true);
    const GameData& data = GameData::Default();
    float height = data.jumpHeight;
    float duration = data.jumpDuration;
    const bool exit = _physics->IsInObleck() && _physics->IsObleckExitJump();
    if (exit) {
        _obleckExitJump = true;
        height = data.jumpHeightObleckExit;
        // Duration grows with height, so both jumps rise at the same average speed: heights 2 and
        // 3 with a duration of 0.4 give an exit of 0.6. jumpHeight must not be 0.
        duration = data.jumpDuration * (data.jumpHeightObleckExit / data.jumpHeight);
    }
    Trace::Emit("jump", {{"exit", exit}});
    SceneObject& body = Object();
    const float from = body.WorldPosition().y;
    _jumpTween = GetScene()
                     .GetTweens()
                     .Value<float>(&body, from, from + height, duration,
                                   [&body](const float& y) {
                                       // The position is read afresh at each step and only y
                                       // replaced, so sideways movement made during the rise is
                                       // kept.
                                       glm::vec3 position = body.WorldPosition();
                                       position.y = y;
                                       body.SetWorldPosition(position);
                                   })
                     .SetMode(TimeMode::Fixed)
                     .OnComplete([this] {
                         _physics->ToggleJumpState(false);
                         _jumpTween = Tween();
                     });
}

void PlayerJumpControll::StopJump() {
    _jumpTween.Kill();
    _jumpTween = Tween();
    _physics->ToggleJumpState(false);
}

void PlayerJumpControll::HandleOnPunch() {
    // A punch ends an exit jump too: the flag alone would hold the follow speed at 0 until the next pool.
    _obleckExitJump = false;
    StopJump();
}

void PlayerJumpControll::HandleOnObleckTouch() {
    // Cleared first, because Jump below may set it again for an exit from this pool.
    _obleckExitJump = false;
    if (!GetInput().Held() || GameData::Default().jumpOnClik) {
        StopJump();
    } else {
        Jump();
    }
}

void PlayerJumpControll::HandleOnUiStateChanged(UIManager::State oldState, UIManager::State newState) {
    // Only the step from Start to Process enables jumping; reaching Process from another state
    // changes nothing here.
    if (oldState == UIManager::State::Start && newState == UIManager::State::Process) {
        SetEnabled(true);
        _playStartFrame = GetTime().frameCount;
    } else if (newState == UIManager::State::Win || newState == UIManager::State::Fail) {
        SetEnabled(false);
    }
}

}  // namespace oob
