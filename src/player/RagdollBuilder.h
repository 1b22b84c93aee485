// Makes the ragdoll skeleton physical: on each bone of the RagdollSkeleton on its object it puts a
// kinematic rigid body, a capsule collider and the joint to the parent bone as the character's ragdoll
// file describes them, and a PlayerRagdollExit. Sits on the ragdoll holder beside the RagdollSkeleton.
#pragma once

#include "platform/anim/RagdollSkeleton.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"

namespace oob {

class RagdollBuilder : public Component {
public:
    using Component::Component;

    // Builds the skeleton's bones first if its own creation step has not yet run.
    void OnCreated() override;

    template <class F>
    static void Describe(F&) {}
    static void Needs(ComponentNeeds& n) { n.OnObject<RagdollSkeleton>(); }
};

}  // namespace oob
