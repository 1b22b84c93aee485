// The ragdoll of a character, from content/characters/<name>_ragdoll.json beside its .glb: per bone a
// capsule, a mass and the joint to its parent. RagdollSkeleton exposes it; gameplay builds the ragdoll's
// rigid bodies, colliders and joints from it. Every bone of the character has exactly one entry, in the
// same depth-first order as the model (the content check refuses a file that differs).
#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/FieldOptions.h"

namespace oob {

enum class RagdollAxis { X = 0, Y = 1, Z = 2 };
enum class RagdollJointType { None = 0, ConeTwist = 1, Hinge = 2 };

// All lengths in world units and all places in the bone's own space (its rest frame, which has no scale).
struct RagdollBone {
    std::string name;
    std::string parent;  // empty for the root, which alone has no joint

    // The capsule lies along `axis` through `center`; `height` is the distance between the centres of its
    // two end spheres (the whole capsule is height + 2 radius long).
    float radius = 0.05f;
    float height = 0.1f;
    RagdollAxis axis = RagdollAxis::Y;
    glm::vec3 center{0};
    float mass = 1;

    // The joint sits at the bone's origin and ties it to the parent bone; angles are in degrees from
    // the rest pose. Every bone runs along its local +y (from its joint towards its child).
    // ConeTwist: twist is the half-angle about local y; swing1 and swing2 the cone's half-angles about
    // local x and local z.
    // Hinge: turns about `hingeAxis` (bone space, right-hand rule) from `low` to `high`.
    RagdollJointType joint = RagdollJointType::None;
    float swing1 = 0, swing2 = 0, twist = 0;
    glm::vec3 hingeAxis{1, 0, 0};
    float low = 0, high = 0;

    template <class F>
    static void Describe(F& f) {
        f.Field("name", &RagdollBone::name, NonEmpty{});
        f.Field("parent", &RagdollBone::parent);
        f.Field("radius", &RagdollBone::radius, Range{0.001, 10});
        f.Field("height", &RagdollBone::height, Range{0, 10});
        f.Field("axis", &RagdollBone::axis);
        f.Field("center", &RagdollBone::center);
        f.Field("mass", &RagdollBone::mass, Range{0.001, 1000});
        f.Field("joint", &RagdollBone::joint);
        f.Field("swing1", &RagdollBone::swing1, Range{0, 180});
        f.Field("swing2", &RagdollBone::swing2, Range{0, 180});
        f.Field("twist", &RagdollBone::twist, Range{0, 180});
        f.Field("hingeAxis", &RagdollBone::hingeAxis);
        f.Field("low", &RagdollBone::low, Range{-180, 180});
        f.Field("high", &RagdollBone::high, Range{-180, 180});
    }
};

// A JSON data asset {"type": "RagdollDescription", "bones": [...]}. Its check (RegisterAnimContent)
// refuses a root that is not first or has a joint, a parent that is not an earlier bone, a bone named
// twice, a hinge with low > high or a zero hinge axis.
struct RagdollDescription {
    std::vector<RagdollBone> bones;

    // Null when no bone has that name.
    const RagdollBone* Find(std::string_view name) const;

    template <class F>
    static void Describe(F& f) {
        f.Field("bones", &RagdollDescription::bones, NonEmpty{});
    }
};

}  // namespace oob
