// A capsule collider along a local axis: `height` is the whole length tip to tip (at least twice the
// radius, less counts as a sphere); the height takes the scale along the axis, the radius the larger
// of the other two.
#pragma once

#include "platform/physics/Collider.h"

namespace oob {

class CapsuleCollider : public Collider {
public:
    using Collider::Collider;

    enum class Axis { X = 0, Y = 1, Z = 2 };

    float radius = 0.5f;
    float height = 2.0f;
    Axis direction = Axis::Y;

    template <class F>
    static void Describe(F& f) {
        Collider::Describe(f);
        f.Field("radius", &CapsuleCollider::radius, Range{0});
        f.Field("height", &CapsuleCollider::height, Range{0});
        f.Field("direction", &CapsuleCollider::direction);
    }

protected:
    std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) const override;
};

}  // namespace oob
