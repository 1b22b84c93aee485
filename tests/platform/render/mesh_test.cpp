/*
 * Checks the generated meshes for what drawing relies on: size and centring, outward winding, unit
 * normals with matching tangents, and whether a mesh counts as closed. The parameterised tests run
 * over one list of shapes, and each builds its mesh anew through the case's make function. The
 * later tests compare vertex normals with the exact surface, recompute them after an edit, and
 * damage a box to see that it stops being closed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <string>

#include "platform/render/GpuMesh.h"
#include "platform/render/Primitives.h"

namespace oob {
namespace {

struct PrimitiveCase {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    std::string name;
    std::function<MeshData()> make;
    // Half the size along each axis, 0 where the shape is flat, as in the plane's y.
    glm::vec3 halfExtent;
    bool closed;
};

class RenderPrimitive : public ::testing::TestWithParam<PrimitiveCase> {};

// Not normalised: the length is twice the triangle's area, which lets callers spot degenerate
// ones. The direction follows the order of the indices, so swapping two of them turns it round.
glm::vec3 FaceNormal(const MeshData& mesh, size_t t) {
    const auto& p = mesh.positions;
    const auto* tri = &mesh.triangles[t * 3];
    return glm::cross(p[tri[1]] - p[tri[0]], p[tri[2]] - p[tri[0]]);
}

TEST_P(RenderPrimitive, HasTheDocumentedSizeAndIsCentred) {
    MeshData mesh = GetParam().make();
    ASSERT_FALSE(mesh.positions.empty());
    // Starting from the first vertex instead of zero matters for centring: a mesh lying wholly to
    // one side of the origin would otherwise seem to reach it. It also needs the check for an
    // empty mesh above.
    glm::vec3 lo = mesh.positions[0], hi = lo;
    for (glm::vec3 p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(hi[i], GetParam().halfExtent[i], 1e-5f) << "axis " << i;
        EXPECT_NEAR(lo[i], -GetParam().halfExtent[i], 1e-5f) << "axis " << i;
    }
}

TEST_P(RenderPrimitive, TrianglesWindOutwardsAndAreNotDegenerate) {
    MeshData mesh = GetParam().make();
    ASSERT_EQ(mesh.triangles.size() % 3, 0u);
    for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
        glm::vec3 n = FaceNormal(mesh, t);
        // Stops the test here, because a triangle without area has no direction for the check
        // below to judge.
        ASSERT_GT(glm::length(n), 1e-7f) << "triangle " << t;
        const auto* tri = &mesh.triangles[t * 3];
        glm::vec3 centroid =
            (mesh.positions[tri[0]] + mesh.positions[tri[1]] + mesh.positions[tri[2]]) / 3.0f;
        // Convex shapes around the origin: outwards means away from it. The plane faces +Y.
        float facing = GetParam().closed ? glm::dot(n, centroid) : n.y;
        EXPECT_GT(facing, 0) << "triangle " << t;
    }
}

TEST_P(RenderPrimitive, NormalsAndTangentsFormAFrame) {
    MeshData mesh = GetParam().make();
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.tangents.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        glm::vec3 n = mesh.normals[v], t = glm::vec3(mesh.tangents[v]);
        EXPECT_NEAR(glm::length(n), 1, 1e-4f) << "vertex " << v;
        EXPECT_NEAR(glm::length(t), 1, 1e-4f) << "vertex " << v;
        EXPECT_NEAR(glm::dot(n, t), 0, 1e-4f) << "vertex " << v;
        // The fourth component is a sign giving the side the bitangent lies on, so it must be
        // exactly 1 or -1.
        EXPECT_EQ(std::abs(mesh.tangents[v].w), 1.0f) << "vertex " << v;
    }
}

// The shadow pass skips the back faces of closed meshes only: a solid wrongly called open costs time,
// an open mesh wrongly called closed loses half its shadow.
TEST_P(RenderPrimitive, IsClosedExactlyWhenItIsASolid) {
    // The box keeps separate corners for each face, as its hard normals require, and still has to
    // count as closed. Edges therefore have to be matched by position, not by vertex index.
    EXPECT_EQ(GpuMesh::IsClosed(GetParam().make()), GetParam().closed);
}

// WideCapsule has radius 1 and height 3, so half extents of 1 and 1.5, and shows that the
// capsule's arguments are honoured and not just its defaults.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RenderPrimitive,
    ::testing::Values(PrimitiveCase{"Box", [] { return BoxMesh(); }, {0.5f, 0.5f, 0.5f}, true},
                      PrimitiveCase{"Plane", [] { return PlaneMesh(3); }, {0.5f, 0, 0.5f}, false},
                      PrimitiveCase{"Sphere", [] { return SphereMesh(); }, {0.5f, 0.5f, 0.5f}, true},
                      PrimitiveCase{"Cylinder", [] { return CylinderMesh(); }, {0.5f, 1, 0.5f}, true},
                      PrimitiveCase{"Capsule", [] { return CapsuleMesh(); }, {0.5f, 1, 0.5f}, true},
                      PrimitiveCase{
                          "WideCapsule", [] { return CapsuleMesh(16, 4, 1.0f, 3.0f); }, {1, 1.5f, 1}, true}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return info.param.name; });

// The expected normal of each shape, from the exact surface rather than the triangles.
TEST(RenderMeshNormals, FollowTheSurfaceSmoothAcrossSeamsAndHardAtEdges) {
    struct Case {
        const char* name;
        MeshData mesh;
        // Given the mesh's own normal as well, because at a hard edge several vertices share a
        // position and the normal alone tells which face each belongs to.
        std::function<glm::vec3(glm::vec3 position, glm::vec3 normal)> expected;
        // Cosine of the largest angle allowed: 0.995 is about 5.7 degrees, 0.98 about 11.5 and
        // 0.9999 under 1. The rounded shapes get more room as their triangles merely approximate
        // the surface.
        float minDot;
    };
    const float half = 0.5f;  // capsule: height 2, radius 0.5 -> the straight part spans y in [-0.5, 0.5]
    Case cases[] = {
        {"sphere", SphereMesh(), [](glm::vec3 p, glm::vec3) { return glm::normalize(p); }, 0.995f},
        {"capsule", CapsuleMesh(),
         [&](glm::vec3 p, glm::vec3) {
             // Subtracts the nearest point on the capsule's inner segment. At (0.5, 0.2, 0) that
             // is (0, 0.2, 0), so the normal is +X; at the top, (0, 1, 0), it is (0, 0.5, 0),
             // which gives +Y.
             return glm::normalize(p - glm::vec3(0, glm::clamp(p.y, -half, half), 0));
         },
         0.98f},
        // A cylinder keeps its rims sharp: a vertex is either a cap's (straight up or down) or the side's.
        {"cylinder", CylinderMesh(),
         [](glm::vec3 p, glm::vec3 n) {
             return std::abs(n.y) > 0.5f ? glm::vec3(0, p.y > 0 ? 1 : -1, 0)
                                         : glm::normalize(glm::vec3(p.x, 0, p.z));
         },
         0.9999f},
        {"box", BoxMesh(),
         [](glm::vec3, glm::vec3 n) {
             // Snaps the normal to its strongest axis and expects it to lie there. A tilted normal
             // misses the tight limit, and a zero one gives a dot product of 0, so neither can
             // pass by choosing its own target.
             glm::vec3 a = glm::abs(n);
             int axis = a.x > a.y && a.x > a.z ? 0 : (a.y > a.z ? 1 : 2);
             glm::vec3 e(0);
             e[axis] = n[axis] > 0 ? 1.0f : -1.0f;
             return e;
         },
         0.9999f},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t v = 0; v < c.mesh.positions.size(); ++v) {
            glm::vec3 want = c.expected(c.mesh.positions[v], c.mesh.normals[v]);
            EXPECT_GT(glm::dot(c.mesh.normals[v], want), c.minDot) << "vertex " << v;
        }
    }
}

TEST(RenderMeshNormals, RecomputingAfterMovingVerticesFollowsTheNewShape) {
    MeshData mesh = PlaneMesh();
    // Tip the plane 90 degrees about X: y becomes -z, so the normal must turn from +Y to +Z.
    for (glm::vec3& p : mesh.positions) p = {p.x, -p.z, p.y};
    // Normals are stored per vertex and do not follow edited positions by themselves, so this call
    // has to come after the move.
    mesh.RecalculateNormals();
    for (glm::vec3 n : mesh.normals) EXPECT_GT(glm::dot(n, glm::vec3(0, 0, 1)), 0.9999f);
}

TEST(RenderMeshTangents, FollowTheUDirection) {
    MeshData mesh = PlaneMesh();
    for (glm::vec4 t : mesh.tangents) {
        EXPECT_GT(glm::dot(glm::vec3(t), glm::vec3(1, 0, 0)), 0.9999f);  // u grows along +X on the plane
    }
}

// A solid is closed when each edge is shared by two triangles that run along it in opposite
// directions. Taking one out leaves its edges with a single face, and turning one round makes its
// edges run the same way as its neighbours'. An empty mesh has no faulty edge at all but must
// still count as open.
TEST(RenderMeshClosed, AHoleAFlippedFaceOrAThirdFaceOnAnEdgeOpensASolid) {
    struct Case {
        const char* what;
        std::function<void(MeshData&)> damage;
    };
    const Case cases[] = {
        {"a triangle taken out", [](MeshData& m) { m.triangles.resize(m.triangles.size() - 3); }},
        {"a triangle turned inside out", [](MeshData& m) { std::swap(m.triangles[0], m.triangles[1]); }},
        {"a triangle twice",
         [](MeshData& m) { m.triangles.insert(m.triangles.end(), m.triangles.begin(), m.triangles.begin() + 3); }},
        {"nothing", [](MeshData& m) { m.triangles.clear(); }},
    };
    for (const Case& c : cases) {
        // A fresh box for each case, so one kind of damage cannot hide behind another.
        MeshData box = BoxMesh();
        c.damage(box);
        EXPECT_FALSE(GpuMesh::IsClosed(box)) << c.what;
    }
}

}  // namespace
}  // namespace oob
