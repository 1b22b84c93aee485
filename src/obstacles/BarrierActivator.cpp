/*
 * Filters trigger contacts down to the first one whose rigid body is tagged Player, then raises
 * the event and disarms itself.
 */
#include "obstacles/BarrierActivator.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace oob::Quillfen::BarrierTransitions {

void BarrierActivator::OnTriggerEnter(Component& otherCollider) {
    if (!_isActive) return;
    const RigidBody* body = Collider::BodyOf(otherCollider);
    if (!body || body->Object().Tag() != "Player") return;
    onTriggered.Raise();
    // Cleared after the raise, so handlers still see IsActive return true.
    _isActive = false;
}

}  // namespace oob::Quillfen::BarrierTransitions
