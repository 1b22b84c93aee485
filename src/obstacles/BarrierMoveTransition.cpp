/*
 * Runs the shuttle as a loop of callbacks: Launch calls Transition, whose finished tween starts
 * TransitionPause, which waits and calls Transition for the other side. Launch comes from first
 * enable or from the activator's event. If the moved object is gone, Transition returns early and
 * the loop ends.
 */
#include "obstacles/BarrierMoveTransition.h"

#include "platform/core/Scene.h"
#include "platform/core/StateHash.h"

namespace oob::Quillfen::BarrierTransitions {

void BarrierMoveTransition::OnFirstEnabled() {
    // Read once, so the ends stay put even if the markers later move, say as children of the moved
    // object.
    _leftPosition = _leftPoint->WorldPosition();
    _rightPosition = _rightPoint->WorldPosition();
    if (_activator && _useActivator) {
        _launchHandle = _activator->onTriggered.Add([this] { Launch(); });
        return;
    }
    Launch();
}

void BarrierMoveTransition::OnDestroyed() {
    if (_launchHandle && _activator) _activator->onTriggered.Remove(_launchHandle);
    _launchHandle = 0;
}

// The flag names the first destination: false heads for the right point first.
void BarrierMoveTransition::Launch() { Transition(_startOnLeftSide); }

void BarrierMoveTransition::Transition(bool isLeftSide) {
    if (!_transitionObject) return;
    Ref<SceneObject> moved = _transitionObject;
    // Starting from the current position avoids a jump on the first leg, when the object may stand
    // at neither marker.
    const glm::vec3 from = moved->WorldPosition();
    const glm::vec3 to = isLeftSide ? _leftPosition : _rightPosition;
    _moveTween = GetScene()
                     .GetTweens()
                     .Value<glm::vec3>(this, from, to, _transitDuration,
                                       [moved](const glm::vec3& p) {
                                           if (moved) moved->SetWorldPosition(p);
                                       })
                     .SetEase(Ease::InOutBack)
                     // The pause is a routine, and a routine's wait always ends in a later frame,
                     // so zero durations shuttle once a frame instead of looping inside one.
                     .OnComplete([this, isLeftSide] { StartRoutine(TransitionPause(!isLeftSide)); });
}

Routine BarrierMoveTransition::TransitionPause(bool isLeftSide) {
    co_await WaitSeconds{_pauseDuration};
    Transition(isLeftSide);
}

void BarrierMoveTransition::HashState(StateHash& hash) const {
    if (!_transitionObject) return;
    hash.Add(_transitionObject->WorldPosition());
    hash.Add(_transitionObject->WorldRotation());
}

}  // namespace oob::Quillfen::BarrierTransitions
