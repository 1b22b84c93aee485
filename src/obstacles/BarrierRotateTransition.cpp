/*
 * Adds a small rotation to the target in each fixed step. The speed in use stays 0 until Launch
 * copies the authored one in, so until then each step turns by zero degrees.
 */
#include "obstacles/BarrierRotateTransition.h"

#include "obstacles/BarrierAxis.h"
#include "platform/core/StateHash.h"

namespace oob::Quillfen::BarrierTransitions {

void BarrierRotateTransition::OnFirstEnabled() {
    if (_activator && _useActivator) {
        _launchHandle = _activator->onTriggered.Add([this] { Launch(); });
        return;
    }
    Launch();
}

void BarrierRotateTransition::OnDestroyed() {
    if (_launchHandle && _activator) _activator->onTriggered.Remove(_launchHandle);
    _launchHandle = 0;
}

void BarrierRotateTransition::Launch() { _curentSpeed = _speed; }

void BarrierRotateTransition::OnFixedStep() {
    const float sign = _direction == RotationDirection::Inverse ? -1.0f : 1.0f;
    // Speed 2, Inverse and axis x give (-2, 0, 0).
    const glm::vec3 e = AxisVector(static_cast<int>(_axis)) * sign * _curentSpeed;
    SceneObject& target = Target();
    // Multiplying on the right turns about the object's own axis, not the parent's.
    target.SetLocalRotation(target.LocalRotation() * FromEulerDegrees(e));
}

void BarrierRotateTransition::HashState(StateHash& hash) const {
    hash.Add(Target().WorldPosition());
    hash.Add(Target().WorldRotation());
    hash.Add(_curentSpeed);
}

}  // namespace oob::Quillfen::BarrierTransitions
