// The character's stand-in in the shadow pass: far fewer triangles, the same solid shape, and each part
// still bent by its own bone.
#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/render/GpuMesh.h"
#include "platform/render/Primitives.h"
#include "platform/render/ShadowProxy.h"

namespace oob {
namespace {

// A capsule skinned to bone 1 above its middle and bone 2 below, like an upper and a lower arm.
MeshData TwoBoneCapsule() {
    MeshData mesh = CapsuleMesh(32, 12, 0.5f, 3.0f);
    for (const glm::vec3& p : mesh.positions) {
        mesh.joints.emplace_back(p.y > 0 ? 1u : 2u, 0u, 0u, 0u);
        mesh.weights.emplace_back(1, 0, 0, 0);
    }
    return mesh;
}

void Bounds(const MeshData& mesh, glm::vec3& lo, glm::vec3& hi) {
    lo = hi = mesh.positions.at(0);
    for (const glm::vec3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
}

TEST(RenderShadowProxy, KeepsTheClosedShapeWithFewerTriangles) {
    const MeshData mesh = TwoBoneCapsule();
    ASSERT_TRUE(GpuMesh::IsClosed(mesh));
    struct Case {
        float cell;
        std::size_t atMost;  // triangles
    };
    for (Case c : {Case{0.2f, mesh.TriangleCount() / 2}, Case{0.4f, mesh.TriangleCount() / 6}}) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell);
        const MeshData proxy = ShadowProxy(mesh, c.cell);
        EXPECT_GT(proxy.TriangleCount(), 0u);
        EXPECT_LE(proxy.TriangleCount(), c.atMost);
        EXPECT_TRUE(GpuMesh::IsClosed(proxy)) << "so its back faces may be skipped";
        glm::vec3 lo, hi, proxyLo, proxyHi;
        Bounds(mesh, lo, hi);
        Bounds(proxy, proxyLo, proxyHi);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(proxyLo[axis], lo[axis] - 1e-5f) << "axis " << axis;
            EXPECT_LE(proxyHi[axis], hi[axis] + 1e-5f) << "axis " << axis;
            EXPECT_GT(proxyHi[axis] - proxyLo[axis], (hi[axis] - lo[axis]) - 2 * c.cell) << "axis " << axis;
        }
    }
}

TEST(RenderShadowProxy, EachVertexStaysWithItsBone) {
    const MeshData proxy = ShadowProxy(TwoBoneCapsule(), 0.4f);
    ASSERT_EQ(proxy.joints.size(), proxy.positions.size());
    ASSERT_EQ(proxy.weights.size(), proxy.positions.size());
    int upper = 0, lower = 0;
    for (std::size_t v = 0; v < proxy.positions.size(); ++v) {
        // Cells across the middle hold vertices of both bones: they must not be welded into one.
        const std::uint32_t bone = proxy.positions[v].y > 0 ? 1u : 2u;
        EXPECT_EQ(proxy.joints[v].x, bone) << "vertex " << v << " at y " << proxy.positions[v].y;
        EXPECT_FLOAT_EQ(proxy.weights[v].x, 1.0f);
        (bone == 1 ? upper : lower) += 1;
    }
    EXPECT_GT(upper, 0);
    EXPECT_GT(lower, 0);
}

TEST(RenderShadowProxy, APartThinnerThanACellFoldsFlatAndStaysClosed) {
    MeshData slab = BoxMesh();
    for (glm::vec3& p : slab.positions) p.y = p.y * 0.01f + 0.25f;  // 1 cm thick, inside one row of cells
    const MeshData proxy = ShadowProxy(slab, 0.5f);
    EXPECT_LE(proxy.TriangleCount(), 4u) << "its sides are gone";
    for (const glm::vec3& p : proxy.positions) EXPECT_FLOAT_EQ(p.y, 0.25f);
    EXPECT_TRUE(proxy.TriangleCount() == 0 || GpuMesh::IsClosed(proxy));
}

}  // namespace
}  // namespace oob
