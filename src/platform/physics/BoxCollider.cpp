/*
 * Builds Bullet's box from half extents: size 2 at scale 3 gives 3 per side.
 */
#include "platform/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/BulletMath.h"

namespace oob {

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(glm::vec3 scale) const {
    auto shape = std::make_unique<btBoxShape>(ToBt(size * scale * 0.5f));
    return shape;
}

}  // namespace oob
