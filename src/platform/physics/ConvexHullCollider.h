// A convex hull of points in the object's local space (authored, or set by code such as the pane
// fracture from a mesh's vertices). Fewer than four points make no shape: the collider is then inert.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace oob {

class ConvexHullCollider : public Collider {
public:
    using Collider::Collider;

    std::vector<glm::vec3> points;

    template <class F>
    static void Describe(F& f) {
        Collider::Describe(f);
        f.Field("points", &ConvexHullCollider::points);
    }

    // Takes the hull of these points (a mesh's vertices will do) and rebuilds the shape.
    void SetPoints(std::vector<glm::vec3> hullPoints);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) const override;
};

}  // namespace oob
