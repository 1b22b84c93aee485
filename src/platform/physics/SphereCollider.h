// A sphere collider; the radius is scaled by the largest of the object's scale factors.
#pragma once

#include "platform/physics/Collider.h"

namespace oob {

class SphereCollider : public Collider {
public:
    using Collider::Collider;

    float radius = 0.5f;

    template <class F>
    static void Describe(F& f) {
        Collider::Describe(f);
        f.Field("radius", &SphereCollider::radius, Range{0});
    }

protected:
    std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) const override;
};

}  // namespace oob
