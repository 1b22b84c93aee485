#include "player/PlayerRagdollExit.h"

#include "platform/core/SceneObject.h"
#include "player/PlayerRagdoll.h"

namespace oob {

void PlayerRagdollExit::OnFirstEnabled() { _ragdoll = GetComponentInParent<PlayerRagdoll>(); }

void PlayerRagdollExit::OnCollisionBegin(const Contact& contact) {
    if (_ragdoll && _ragdoll->IsRagdolled() && contact.other && contact.other->Object().Layer() == "Surface") {
        _ragdoll->DisableRagdoll();
    }
}

// The same test as above: the parts riding along on the road while the character runs cost nothing.
bool PlayerRagdollExit::HearsCollisionWith(const Component& other, const Component* /*otherBody*/) const {
    return _ragdoll && _ragdoll->IsRagdolled() && other.Object().Layer() == "Surface";
}

void PlayerRagdollExit::ObleckTriggerEnter() {
    if (_ragdoll && _ragdoll->IsRagdolled()) _ragdoll->DisableRagdoll();
}

}  // namespace oob
