#include "platform/physics/ConvexHullCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/BulletMath.h"

namespace oob {

void ConvexHullCollider::SetPoints(std::vector<glm::vec3> hullPoints) {
    points = std::move(hullPoints);
    Refresh();
}

std::unique_ptr<btCollisionShape> ConvexHullCollider::MakeShape(glm::vec3 scale) const {
    if (points.size() < 4) return nullptr;
    auto shape = std::make_unique<btConvexHullShape>();
    for (const glm::vec3& point : points) shape->addPoint(ToBt(point * scale), false);
    shape->recalcLocalAabb();
    // Bullet's default margin would round the hull off by 4 cm around every edge.
    shape->setMargin(0.01f);
    return shape;
}

}  // namespace oob
