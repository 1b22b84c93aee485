// A box collider: `size` is the full edge lengths in the object's local space, centred on `center`.
#pragma once

#include "platform/physics/Collider.h"

namespace oob {

class BoxCollider : public Collider {
public:
    using Collider::Collider;

    glm::vec3 size{1, 1, 1};

    template <class F>
    static void Describe(F& f) {
        Collider::Describe(f);
        f.Field("size", &BoxCollider::size, Range{0});
    }

protected:
    std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) const override;
};

}  // namespace oob
