/*
 * Feeds one AnimationPlayer from two sources. While the UI state is Process, OnFrame plays the
 * clip GetLoopAnim picks, unless the OnceAnim routine has cleared _isUpdateActive; in other states
 * a clip queue renews itself each time its current clip ends. Handlers wired in OnFirstEnabled
 * start the once clips and the win queue. Requests go through Play, which returns null when there
 * is no player.
 */
#include "player/PlayerAnimationController.h"

#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Trace.h"

namespace oob {

void PlayerAnimationController::OnFirstEnabled() {
    _animationPlayer = GetComponentInChildren<AnimationPlayer>();
    _physics = GetComponent<PlayerPhysics>();
    _jumpControll = GetComponent<PlayerJumpControll>();
    _snatchControll = GetComponent<PlayerSnatchControll>();
    _stateHandler = UIManager::Default().OnStateChanged.Add(
        [this](UIManager::State o, UIManager::State n) { HandleUIManagerStateChange(o, n); });
    _jumpControll->OnJump.Add([this] { HandleOnJump(); });
    _physics->OnObleckTouch.Add([this] { HandleOnObleckTouch(); });
    _physics->OnSurfaceContactChanged.Add([this](bool arg) { HandleOnSurfaceContactChanged(arg); });
    _physics->OnObleckDrowJump.Add([this] { HandleOnObleckDrowJump(); });
    if (_animationPlayer)
        _animationPlayer->OnClipStarted.Add([](const std::string& clip) {
            Trace::Emit("anim", {{"clip", clip}});
        });
    PlayClipQueue(_idleStartAnim);
}

// The handler captures this, so it must not stay registered after the component is gone.
void PlayerAnimationController::OnDestroyed() { UIManager::Default().OnStateChanged.Remove(_stateHandler); }

void PlayerAnimationController::OnFrame() {
    if (UIManager::Default().CurentState() == UIManager::State::Process) {
        float fade = 0;
        const PlayerClip clip = GetLoopAnim(fade);
        // Recorded even while a once clip holds the loop off, so CurrentLoopAnim tells what the
        // body's state calls for, not what is playing.
        _currentLoopAnim = clip;
        if (_isUpdateActive) Play(clip, fade);
    }
    // The pose is drawn here and not in GetLoopAnim, which runs every frame and would otherwise
    // flicker between poses.
    if (GetInput().Pressed() && !_dashPoseAnim.empty())
        _dashAnimId = GetRandom().Range(0, int(_dashPoseAnim.size()));
    if (_animationPlayer) _animationPlayer->SetSpeed(_physics->ObleckSpeedFactor());
}

// The cases overlap and the first match wins. In a pool with DrownSpeed 0.5 the result is
// _drownJumpArmsDown, with -0.5 it is _drownAnim, and a loaded, enabled snatch beats both. Testing
// plain IsInObleck first would hide the DrownSpeed case.
PlayerClip PlayerAnimationController::GetLoopAnim(float& fade) const {
    // A loaded snatch shows its pose only while the snatch can be released (its release step runs).
    if (_snatchControll && _snatchControll->IsEnabled() && _snatchControll->IsSnatchLoaded() &&
        !_dashPoseAnim.empty()) {
        fade = 0.1f;
        // The modulo keeps the index inside the list: id 5 with 4 poses gives pose 1.
        return _dashPoseAnim[std::size_t(_dashAnimId) % _dashPoseAnim.size()];
    }
    if (_physics->IsInObleck() && _physics->DrownSpeed() > 0) {
        fade = 0.1f;
        return _drownJumpArmsDown;
    }
    if (_physics->IsInObleck()) {
        fade = 0.1f;
        return _drownAnim;
    }
    if (_physics->IsOnSurface()) {
        fade = 0.3f;
        return _runAnim;
    }
    // Neither in liquid nor on a surface: the fall blends in over 2 seconds, against 0.1 to 0.3
    // for the others.
    fade = 2.0f;
    return _fallAnim;
}

void PlayerAnimationController::PlayClipQueue(const std::vector<PlayerClip>& clips) {
    if (clips.empty()) return;
    AnimationState* state = Play(RandomClip(clips), 0.1f);
    // Without a state the previous queue handler stays in place. A non-null state also proves that
    // _animationPlayer exists for the loop below.
    if (!state) return;
    // Only the newest clip's end moves the queue on, however often one clip is drawn.
    if (auto previous = _queueState.lock()) previous->OnClipEnd.Remove(_queueHandler);
    // Play returns a raw pointer, so the owning pointer is looked up and held weakly; the queue
    // then neither keeps the state alive nor touches a freed one.
    for (const auto& s : _animationPlayer->States())
        if (s.get() == state) _queueState = s;
    Ref<PlayerAnimationController> self(this);
    // Only the address is kept, so clips must live as long as the component; a temporary list
    // would dangle by the time the clip ends.
    const std::vector<PlayerClip>* list = &clips;  // a field of this component
    _queueHandler = state->OnClipEnd.Add([self, list] {
        if (!self) return;
        if (UIManager::Default().CurentState() != UIManager::State::Process) self->PlayClipQueue(*list);
    });
}

void PlayerAnimationController::PlayOnceAnim(const PlayerClip& clip, float fade, float afterFade) {
    // Drops a once clip still waiting. If a landing follows a jump by 0.05 s, the jump's wait
    // would otherwise turn the loop back on halfway through the landing's 0.1 s. It stops every
    // routine of this component, so one added for another purpose would end here too.
    StopAllRoutines();
    StartRoutine(OnceAnim(clip, fade, afterFade));
}

// Takes the clip by value because the coroutine can outlive the caller's reference.
Routine PlayerAnimationController::OnceAnim(PlayerClip clip, float fade, float afterFade) {
    _isUpdateActive = false;
    Play(clip, fade);
    // The wait covers the fade, not the clip's length: with 0.1 and 0 the loop may take over again
    // after 0.1 s.
    co_await WaitSeconds{double(fade + afterFade)};
    _isUpdateActive = true;
}

void PlayerAnimationController::HandleUIManagerStateChange(UIManager::State, UIManager::State n) {
    if (n == UIManager::State::Win) PlayClipQueue(_idleWinAnim);
}

void PlayerAnimationController::HandleOnJump() {
    if (_physics->IsInObleck() || UIManager::Default().CurentState() != UIManager::State::Process) return;
    // The first jump draws from _jumpStartAnimMiror, the second from _jumpStartAnim, and so on in
    // turn.
    const std::vector<PlayerClip>& list = _mirroredJump ? _jumpStartAnim : _jumpStartAnimMiror;
    _mirroredJump = !_mirroredJump;
    if (!list.empty()) PlayOnceAnim(RandomClip(list), 0.1f, 0);
}

void PlayerAnimationController::HandleOnObleckTouch() {
    if (_physics->VerticalSpeed() < 0 && UIManager::Default().CurentState() == UIManager::State::Process)
        PlayOnceAnim(_landAnim, 0.1f, 0);
}

void PlayerAnimationController::HandleOnSurfaceContactChanged(bool arg) {
    // Contact regained at a speed of -0.4 plays no landing; at -3 it does.
    if (arg && _physics->VerticalSpeed() < -1 &&
        UIManager::Default().CurentState() == UIManager::State::Process)
        PlayOnceAnim(_landAnim, 0.1f, 0);
}

void PlayerAnimationController::HandleOnObleckDrowJump() {
    if (_drownJumpArmsUp.size() >= 2) PlayOnceAnim(RandomClip(_drownJumpArmsUp), 0.1f, 0);
}

AnimationState* PlayerAnimationController::Play(const PlayerClip& clip, float fade) {
    return _animationPlayer ? _animationPlayer->Play(clip.name, fade) : nullptr;
}

const PlayerClip& PlayerAnimationController::RandomClip(const std::vector<PlayerClip>& clips) {
    // The list must not be empty, since no index would be valid; the callers check that first.
    return clips[std::size_t(GetRandom().Range(0, int(clips.size())))];
}

}  // namespace oob
