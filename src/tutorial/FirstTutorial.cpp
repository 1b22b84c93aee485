/*
 * Leads the player through a scripted sequence driven by pool events. The end of the drowning
 * hands over control; the next report of leaving a pool starts JumpTutorialStart, which takes
 * control away again and slows time to zero. OnFrame then waits for a long enough hold, and
 * JumpTutorialEnd brings time back and lets the prompt follow the pools freely. _isControllable is
 * the one switch for the player's input, copied to the controls and pools each frame.
 */
#include "tutorial/FirstTutorial.h"

#include <functional>
#include <utility>

#include "oobleck/OobleckSimulation.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "player/PlayerJumpControll.h"
#include "player/PlayerSnatchControll.h"

namespace oob {

namespace {
constexpr double kLeadInSeconds = 1.5;
constexpr float kTimeScaleSeconds = 0.5f;
constexpr double kHoldSeconds = 0.5;

// The time-scale tweens are bound to no object: one that ended quietly half-way would leave time
// half-slowed. The tutorial is their target so that its destruction can kill them and restore time.
Tween TweenTimeScale(Scene& scene, const void* target, float from, float to,
                     std::function<void()> onComplete) {
    // Real mode keeps the tween moving while it changes the game's own clock; in game time, the
    // way back up from a scale of 0 would never advance.
    Time& time = scene.GetTime();
    return scene.GetTweens()
        .Value<float>(nullptr, from, to, kTimeScaleSeconds, [&time](const float& v) { time.timeScale = v; })
        .SetMode(TimeMode::Real)
        .SetTarget(target)
        .OnComplete(std::move(onComplete));
}
}  // namespace

void FirstTutorial::OnFirstEnabled() {
    if (!GameData::Default().enableTutorial) {
        // Leaves before any pool is hooked or marked tutorialDeep, so the level plays as it would
        // without a guide.
        Object().RemoveComponent(*this);
        return;
    }
    _playerJumpControll = Object().GetComponentInChildren<PlayerJumpControll>();
    _playerSnatchControll = Object().GetComponentInChildren<PlayerSnatchControll>();
    for (OobleckSimulation* pool : Object().GetComponentsInChildren<OobleckSimulation>()) {
        _oblecksList.emplace_back(pool);
        pool->tutorialDeep = true;
        // The handles are stored at the same index as their pool, which the removal loops rely on.
        const EventHandle drownEnd = pool->OnPlayerTutorialDrownEnd.Add([this] { HandlePlayerDrownEnd(); });
        const EventHandle trigger =
            pool->OnPlayerDrownStateChange.Add([this](bool arg) { HandlePlayerObleckTrigger(arg); });
        _handlers.emplace_back(drownEnd, trigger);
    }
}

void FirstTutorial::OnFrame() {
    SetControllableUpdate();
    if (!_jumpTutorial) return;
    const Input& input = GetInput();
    // A press starts the hold timer and a release stops it: letting go after 0.3 s leaves time
    // frozen, while 0.5 s starts the speed-up, which then runs on without the routine.
    if (input.Pressed()) _jumpTutorialEnd = StartRoutine(JumpTutorialEnd());
    if (input.Released() && _jumpTutorialEnd) {
        StopRoutine(_jumpTutorialEnd);
        _jumpTutorialEnd = 0;
    }
}

void FirstTutorial::OnDestroyed() {
    // The tweens' completion callbacks capture this object, so they must not outlive it. The kill
    // comes before the reset, or a running tween could overwrite the 1.
    GetScene().GetTweens().KillTarget(this);
    GetTime().timeScale = 1;
    // The pools go first (children before parents); any still here must not call a destroyed tutorial.
    for (std::size_t i = 0; i < _oblecksList.size(); ++i) {
        if (OobleckSimulation* pool = _oblecksList[i].Get()) {
            pool->OnPlayerTutorialDrownEnd.Remove(_handlers[i].first);
            pool->OnPlayerDrownStateChange.Remove(_handlers[i].second);
        }
    }
}

// Written every frame, so it also overrides the enabled flag that PlayerSnatchControll sets for
// itself on UI state changes.
void FirstTutorial::SetControllableUpdate() {
    if (_playerJumpControll) _playerJumpControll->SetEnabled(_isControllable);
    if (_playerSnatchControll) _playerSnatchControll->SetEnabled(_isControllable);
    for (const Ref<OobleckSimulation>& pool : _oblecksList) {
        if (pool) pool->controllable = _isControllable;
    }
}

// The first pool to report unhooks this handler from all of them, so the step runs once per level.
void FirstTutorial::HandlePlayerDrownEnd() {
    for (std::size_t i = 0; i < _oblecksList.size(); ++i) {
        if (OobleckSimulation* pool = _oblecksList[i].Get())
            pool->OnPlayerTutorialDrownEnd.Remove(_handlers[i].first);
        _handlers[i].first = 0;
    }
    _isControllable = true;
    ProcessPanel::Default().SetTutorialText(kTapText);
}

void FirstTutorial::HandlePlayerObleckTrigger(bool arg) {
    if (_tutorialTextFreeChange) ProcessPanel::Default().SetTutorialText(arg ? kTapText : kJumpText);
    if (!arg && !_tutorialTextFreeChange) StartRoutine(JumpTutorialStart());
}

Routine FirstTutorial::JumpTutorialStart() {
    // Control stays off through the 1.5 s lead-in and the 0.5 s slow-down. Only the tween's
    // completion sets _jumpTutorial, so a press before the standstill does not count as the hold.
    _isControllable = false;
    co_await WaitSeconds{kLeadInSeconds};
    TweenTimeScale(GetScene(), this, 1, 0, [this] {
        _jumpTutorial = true;
        _isControllable = true;
    });
    ProcessPanel::Default().SetTutorialText(kJumpText);
}

Routine FirstTutorial::JumpTutorialEnd() {
    // Counts real time, because game time stands still at a scale of 0.
    co_await WaitRealSeconds{kHoldSeconds};
    TweenTimeScale(GetScene(), this, 0, 1, [this] {
        _tutorialTextFreeChange = true;
        _jumpTutorial = false;
    });
}

}  // namespace oob
