// A ball joint held in a cone: the twist about `axis` stays within ±twistSpan, and `axis` itself
// swings away from its rest direction by at most swingSpan2 about `swingAxis` (made square to `axis`)
// and swingSpan1 about the third axis, axis × swingAxis; all in degrees.
#pragma once

#include <glm/vec3.hpp>

#include "platform/content/FieldOptions.h"
#include "platform/physics/Joint.h"

namespace oob {

class ConeTwistJoint : public Joint {
public:
    using Joint::Joint;

    glm::vec3 swingAxis{0, 1, 0};
    float swingSpan1 = 30;
    float swingSpan2 = 30;
    float twistSpan = 20;

    template <class F>
    static void Describe(F& f) {
        Joint::Describe(f);
        f.Field("swingAxis", &ConeTwistJoint::swingAxis);
        f.Field("swingSpan1", &ConeTwistJoint::swingSpan1, Range{0, 180});
        f.Field("swingSpan2", &ConeTwistJoint::swingSpan2, Range{0, 180});
        f.Field("twistSpan", &ConeTwistJoint::twistSpan, Range{0, 180});
    }

protected:
    glm::vec3 FrameUpHint() const override { return swingAxis; }
    std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                      const btTransform& frameB) const override;
};

}  // namespace oob
