#include "platform/physics/ConeTwistJoint.h"

#include <btBulletDynamicsCommon.h>

namespace oob {

std::unique_ptr<btTypedConstraint> ConeTwistJoint::MakeConstraint(btRigidBody& a, btRigidBody* b,
                                                                  const btTransform& frameA,
                                                                  const btTransform& frameB) const {
    // Without a connected body the world holds the other end, frameB being in world space.
    btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
    auto cone = std::make_unique<btConeTwistConstraint>(a, other, frameA, frameB);
    cone->setLimit(btRadians(swingSpan1), btRadians(swingSpan2), btRadians(twistSpan));
    return cone;
}

}  // namespace oob
