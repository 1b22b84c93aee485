// A triangle mesh collider for static (or kinematic) geometry: vertices in the object's local space
// and three indices a triangle. On a dynamic body it is inert, since moving concave shapes do not
// collide reliably; use convex hulls there.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace oob {

class MeshCollider : public Collider {
public:
    using Collider::Collider;

    std::vector<glm::vec3> vertices;
    std::vector<std::int32_t> triangles;

    template <class F>
    static void Describe(F& f) {
        Collider::Describe(f);
        f.Field("vertices", &MeshCollider::vertices);
        f.Field("triangles", &MeshCollider::triangles, Range{0});
    }

    // Takes this mesh (indices into positions, three a triangle) and rebuilds the shape.
    void SetMesh(std::vector<glm::vec3> positions, std::vector<std::int32_t> triangleIndices);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) const override;
    bool IsConcave() const override { return true; }
};

}  // namespace oob
