#include "platform/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/BulletMath.h"

namespace oob {
namespace {

// Bullet's mesh shape only points at the triangles, so the shape keeps its own copy of them.
class OwnedMeshShape : public btBvhTriangleMeshShape {
public:
    OwnedMeshShape(std::unique_ptr<btTriangleMesh> mesh) : btBvhTriangleMeshShape(mesh.get(), true), _mesh(std::move(mesh)) {}

private:
    std::unique_ptr<btTriangleMesh> _mesh;
};

}  // namespace

void MeshCollider::SetMesh(std::vector<glm::vec3> positions, std::vector<std::int32_t> triangleIndices) {
    vertices = std::move(positions);
    triangles = std::move(triangleIndices);
    Refresh();
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(glm::vec3 scale) const {
    auto mesh = std::make_unique<btTriangleMesh>();
    const auto count = static_cast<std::int64_t>(vertices.size());
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const std::int32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // Indices outside the vertices are skipped rather than read past the end.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        mesh->addTriangle(ToBt(vertices[std::size_t(a)] * scale), ToBt(vertices[std::size_t(b)] * scale),
                          ToBt(vertices[std::size_t(c)] * scale), true);
    }
    if (mesh->getNumTriangles() == 0) return nullptr;
    return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

}  // namespace oob
