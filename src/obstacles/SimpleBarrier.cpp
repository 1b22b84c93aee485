#include "obstacles/SimpleBarrier.h"

#include "platform/core/SceneObject.h"
#include "player/PlayerPhysics.h"

namespace oob {

void SimpleBarrier::OnCollisionBegin(const Contact& contact) {
    if (!contact.otherBody) return;
    // Only the body that carries PlayerPhysics; the ragdoll's parts below it do not count.
    auto* player = contact.otherBody->Object().GetComponent<PlayerPhysics>();
    if (!player) return;
    player->Punch(contact.point);
}

// The same test as above, so a moving block grinding along the road costs the physics nothing.
bool SimpleBarrier::HearsCollisionWith(const Component& /*other*/, const Component* otherBody) const {
    return otherBody && otherBody->Object().GetComponent<PlayerPhysics>();
}

}  // namespace oob
