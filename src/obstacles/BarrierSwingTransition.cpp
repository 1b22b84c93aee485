#include "obstacles/BarrierSwingTransition.h"

#include "obstacles/BarrierAxis.h"
#include "platform/core/Scene.h"
#include "platform/core/StateHash.h"

namespace oob::Quillfen::BarrierTransitions {

void BarrierSwingTransition::OnFirstEnabled() {
    _startRotation = ToEulerDegrees(Target().LocalRotation());
    if (_activator && _useActivator) {
        _launchHandle = _activator->onTriggered.Add([this] { Launch(); });
        return;
    }
    Launch();
}

void BarrierSwingTransition::OnDestroyed() {
    if (_launchHandle && _activator) _activator->onTriggered.Remove(_launchHandle);
    _launchHandle = 0;
}

void BarrierSwingTransition::Launch() { StartRoutine(Swing()); }

Routine BarrierSwingTransition::Swing() {
    const bool out = _moveTo;
    const glm::vec3 end = out ? _startRotation + AxisVector(static_cast<int>(_axis)) * _angle : _startRotation;
    const float duration = out ? _durationTo : _durationFrom;
    const float hold = out ? _pauseEnd : _pauseStart;
    const double started = GetTime().gameTime;
    Ref<SceneObject> target = &Target();
    _swingTween = GetScene()
                      .GetTweens()
                      .Value<glm::quat>(this, target->LocalRotation(), FromEulerDegrees(end), duration,
                                        [target](const glm::quat& q) {
                                            if (target) target->SetLocalRotation(q);
                                        })
                      .SetEase(out ? _easeTo : _easeFrom);
    _moveTo = !_moveTo;
    // duration + hold of game time, but never before the tween has ended: a tween started in the
    // routine pass advances in that same frame, so a plain wait would leave a frame's rest at each
    // end. Each swing takes at least one frame, so zero durations never loop within a frame.
    while (_swingTween.IsActive()) co_await NextFrame{};
    const double remaining = started + duration + hold - GetTime().gameTime;
    if (remaining > 1e-9) co_await WaitSeconds{remaining};
    StartRoutine(Swing());
}

void BarrierSwingTransition::HashState(StateHash& hash) const {
    hash.Add(Target().WorldPosition());
    hash.Add(Target().WorldRotation());
    hash.Add(_moveTo);
}

}  // namespace oob::Quillfen::BarrierTransitions
