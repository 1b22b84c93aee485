/*
 * Builds a Bullet capsule along the chosen axis, scaling its radius and height separately.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>

namespace oob {

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(glm::vec3 scale) const {
    const int axis = static_cast<int>(direction);
    const float along = scale[axis];
    // The remainders pick the other two axes. Along Y, radius 0.5 and height 2 at scale (1, 3, 2)
    // give r = 1 and a cylinder of 6 - 2 = 4.
    const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float r = radius * across;
    // Bullet's height is that of the cylinder between the two caps.
    const float cylinder = std::max(0.0f, height * along - 2 * r);
    switch (direction) {
        case Axis::X: return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case Axis::Z: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        case Axis::Y: break;
    }
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

}  // namespace oob
