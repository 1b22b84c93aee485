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

void PlayerRagdollExit::ObleckTriggerEnter() {
    if (_ragdoll && _ragdoll->IsRagdolled()) _ragdoll->DisableRagdoll();
}

}  // namespace oob
