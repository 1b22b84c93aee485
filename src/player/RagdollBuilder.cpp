/*
 * Turns a described skeleton into physics parts in two passes over its bones. The first gives each
 * bone that has a part a body, a capsule and an exit component; the second links each body to its
 * parent's. They are separate because a joint needs the parent's body, and a parent may come later
 * in the list than its child. Bones, parts and the local body list share one index.
 */
#include "player/RagdollBuilder.h"

#include "platform/anim/RagdollSkeleton.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerRagdollExit.h"

#include <array>

namespace oob {

namespace {

// Uses the enum value as a vector index, so X, Y and Z must be numbered 0, 1 and 2.
glm::vec3 Unit(RagdollAxis axis) {
    glm::vec3 v{0};
    v[static_cast<int>(axis)] = 1;
    return v;
}

// The first of the two other axes in x, y, z order: the cone's first swing turns about it.
glm::vec3 FirstOtherAxis(RagdollAxis axis) { return axis == RagdollAxis::X ? Unit(RagdollAxis::Y) : Unit(RagdollAxis::X); }

// The joint sits on the child bone and points at the parent's body; a part of type None stays
// unlinked.
void AddJoint(SceneObject& bone, const RagdollBone& part, RigidBody& parentBody) {
    switch (part.joint) {
        case RagdollJointType::None: return;
        case RagdollJointType::ConeTwist: {
            auto& joint = bone.AddComponent<ConeTwistJoint>();
            joint.connectedBody = &parentBody;
            joint.axis = Unit(part.axis);
            // A part along X swings first about Y; a part along Y or Z swings first about X.
            joint.swingAxis = FirstOtherAxis(part.axis);
            joint.swingSpan1 = part.swing1;
            joint.swingSpan2 = part.swing2;
            joint.twistSpan = part.twist;
            return;
        }
        case RagdollJointType::Hinge: {
            auto& joint = bone.AddComponent<HingeJoint>();
            joint.connectedBody = &parentBody;
            joint.axis = part.hingeAxis;
            joint.useLimits = true;
            joint.lowerLimit = part.low;
            joint.upperLimit = part.high;
            return;
        }
    }
}

}  // namespace

void RagdollBuilder::OnCreated() {
    auto* skeleton = GetComponent<RagdollSkeleton>();
    if (!skeleton) return;
    skeleton->Build();
    const auto& bones = skeleton->Bones();
    // An entry stays null for a bone that the first pass skips, and the second pass skips it too.
    std::vector<RigidBody*> bodies(bones.size(), nullptr);
    for (std::size_t k = 0; k < bones.size(); ++k) {
        const RagdollBone* part = skeleton->Part(k);
        SceneObject* bone = bones[k].Get();
        if (!part || !bone) continue;
        bone->SetLayer(Object().Layer());
        auto& body = bone->AddComponent<RigidBody>();
        // Forces and joints do not move a kinematic body, so the parts stay under the bones'
        // control until something makes them dynamic.
        body.bodyType = BodyType::Kinematic;
        body.mass = part->mass;
        bodies[k] = &body;
        auto& capsule = bone->AddComponent<CapsuleCollider>();
        // The cast relies on both enums numbering their axes alike.
        capsule.direction = static_cast<CapsuleCollider::Axis>(part->axis);
        capsule.radius = part->radius;
        // The collider's height includes both round ends: a distance of 0.3 with radius 0.1 gives
        // 0.5.
        capsule.height = part->height + 2 * part->radius;  // the file gives the distance between end centres
        capsule.center = part->center;
        bone->AddComponent<PlayerRagdollExit>();
    }
    for (std::size_t k = 0; k < bones.size(); ++k) {
        const RagdollBone* part = skeleton->Part(k);
        if (!part || !bodies[k] || part->parent.empty()) continue;
        SceneObject* parentBone = skeleton->Bone(part->parent);
        if (!parentBone) continue;
        // A parent bone without a rigid body leaves this one without a joint.
        if (auto* parentBody = parentBone->GetComponent<RigidBody>()) AddJoint(*bones[k], *part, *parentBody);
    }
}

}  // namespace oob
