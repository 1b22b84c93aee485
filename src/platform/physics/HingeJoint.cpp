#include "platform/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

namespace oob {

std::unique_ptr<btTypedConstraint> HingeJoint::MakeConstraint(btRigidBody& a, btRigidBody* b,
                                                              const btTransform& frameA,
                                                              const btTransform& frameB) const {
    // Bullet turns a hinge about its frames' z axis; ours is x. Columns (y, z, x) put x in z's place.
    auto toHinge = [](const btTransform& frame) {
        const btMatrix3x3& m = frame.getBasis();
        const btVector3 x = m.getColumn(0), y = m.getColumn(1), z = m.getColumn(2);
        const btMatrix3x3 basis(y.x(), z.x(), x.x(), y.y(), z.y(), x.y(), y.z(), z.z(), x.z());
        return btTransform(basis, frame.getOrigin());
    };
    // Without a connected body the world holds the other end, frameB being in world space.
    btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
    auto hinge = std::make_unique<btHingeConstraint>(a, other, toHinge(frameA), toHinge(frameB));
    if (useLimits) {
        hinge->setLimit(btRadians(lowerLimit), btRadians(upperLimit));
    } else {
        hinge->setLimit(1, -1);  // lower above upper: free
    }
    return hinge;
}

}  // namespace oob
