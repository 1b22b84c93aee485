// A hinge: the body turns about `axis` relative to the connected body, between the limits in degrees
// (when useLimits; 0 is the rest pose, positive by the right-hand rule about the axis).
#pragma once

#include "platform/physics/Joint.h"

namespace oob {

class HingeJoint : public Joint {
public:
    using Joint::Joint;

    bool useLimits = true;
    float lowerLimit = -45;
    float upperLimit = 45;

    template <class F>
    static void Describe(F& f) {
        Joint::Describe(f);
        f.Field("useLimits", &HingeJoint::useLimits);
        f.Field("lowerLimit", &HingeJoint::lowerLimit, Range{-180, 180});
        f.Field("upperLimit", &HingeJoint::upperLimit, Range{-180, 180});
    }

protected:
    std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                      const btTransform& frameB) const override;
};

}  // namespace oob
