/*
 * Builds a Bullet sphere that stays round under uneven scale: radius 0.5 at (1, 3, 2) gives 1.5.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>

namespace oob {

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(glm::vec3 scale) const {
    return std::make_unique<btSphereShape>(radius * std::max({scale.x, scale.y, scale.z}));
}

}  // namespace oob
