// PlayerPhysics::Punch, the barrier's knock: out of any pool, into the ragdoll, pushed away.
#include "audio/SoundHolder.h"
#include "oobleck/OobleckSimulation.h"
#include "platform/core/Trace.h"
#include "player/PlayerPhysics.h"
#include "player/PlayerRagdoll.h"

namespace oob {

void PlayerPhysics::Punch(glm::vec3 collisionPoint) {
    if (_obleck) {
        // The pool forgets the character too, and its taps stop reaching this body.
        OobleckSimulation* pool = _obleck.Get();
        ForgetObleck();
        pool->PlayerObleckExit();
    }
    Trace::Emit("punch", {{"x", static_cast<double>(collisionPoint.x)},
                          {"y", static_cast<double>(collisionPoint.y)},
                          {"z", static_cast<double>(collisionPoint.z)}});
    SoundHolder::Default().PlayFromSoundPack("BarrierHit", false);
    // Every punch ragdolls and pushes again, also while already ragdolled.
    _ragdoll->EnableRagdoll();
    _ragdoll->AddForce(collisionPoint);
    _verticalSpeed = 0;
    _isPunched = true;
    OnPunch.Raise();
}

}  // namespace oob
