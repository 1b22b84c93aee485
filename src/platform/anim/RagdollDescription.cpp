/*
 * Finds a ragdoll bone by exact name with a linear search of the list.
 */
#include "platform/anim/RagdollDescription.h"

namespace oob {

const RagdollBone* RagdollDescription::Find(std::string_view name) const {
    for (const RagdollBone& bone : bones)
        if (bone.name == name) return &bone;
    return nullptr;
}

}  // namespace oob
