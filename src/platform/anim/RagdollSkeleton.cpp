/*
 * Pairs built bones with ragdoll entries by object name, so renaming a bone breaks the link.
 */
#include "platform/anim/RagdollSkeleton.h"

#include "platform/core/SceneObject.h"

namespace oob {

const RagdollBone* RagdollSkeleton::Part(std::size_t k) const {
    if (!ragdoll || k >= Bones().size() || !Bones()[k]) return nullptr;
    return ragdoll->Find(Bones()[k]->Name());
}

}  // namespace oob
