// The ragdoll's skeleton holder: builds the same bone objects as Skeleton (same names, same hierarchy,
// same depth-first order, rest pose) and carries the ragdoll description of the character, so gameplay can
// put a rigid body, a capsule collider and a joint on each bone after creation (PlayerRagdoll does, from
// Part(k) of each listed bone). It adds no physics itself.
#pragma once

#include <memory>

#include "platform/anim/RagdollDescription.h"
#include "platform/anim/Skeleton.h"

namespace oob {

class RagdollSkeleton : public Skeleton {
public:
    using Skeleton::Skeleton;

    std::shared_ptr<RagdollDescription> ragdoll;

    template <class F>
    static void Describe(F& f) {
        Skeleton::Describe(f);
        f.Field("ragdoll", &RagdollSkeleton::ragdoll);
    }

    // The description of bone k of Bones(); null without a ragdoll file or when it does not name that
    // bone (which the content check refuses).
    const RagdollBone* Part(std::size_t k) const;
};

}  // namespace oob
