/*
 * Checks the normals and tangents computed for a height grid. Planes have a known exact answer, so
 * they are checked at each point, border included. A curved surface is compared with the normals
 * MeshData derives from triangles over the same points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "platform/render/GridNormals.h"
#include "platform/render/MeshData.h"

namespace oob {
namespace {

// Points are stored column by column, so point (c, r) has index c * kRows + r. The unequal counts
// would expose a mix-up of the two axes.
constexpr int kColumns = 16, kRows = 41;

template <class Height>
std::vector<glm::vec3> Grid(Height height) {
    std::vector<glm::vec3> points;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            // Both axes run from -0.5 to 0.5, with steps of 1/15 along x and 1/40 along z.
            const float x = -0.5f + float(c) / (kColumns - 1), z = -0.5f + float(r) / (kRows - 1);
            points.emplace_back(x, height(x, z), z);
        }
    return points;
}

TEST(RenderGridNormals, PlanesGetTheirExactNormalEverywhereBorderIncluded) {
    struct Case {
        float slopeX, slopeZ;
    } cases[] = {{0, 0}, {0.5f, 0}, {0, -0.8f}, {1.5f, 0.7f}};
    for (const Case& c : cases) {
        const auto points = Grid([&](float x, float z) { return 0.5f + c.slopeX * x + c.slopeZ * z; });
        std::vector<glm::vec3> normals(points.size());
        std::vector<glm::vec4> tangents(points.size());
        GridNormals(points, kColumns, kRows, normals, tangents);
        // A plane y = a * x + b * z + d has the normal (-a, 1, -b) before scaling to length 1.
        const glm::vec3 expected = glm::normalize(glm::vec3(-c.slopeX, 1, -c.slopeZ));
        for (std::size_t i = 0; i < points.size(); ++i) {
            ASSERT_NEAR(glm::distance(normals[i], expected), 0.0f, 1e-5f) << "point " << i;
            const glm::vec3 t(tangents[i]);
            ASSERT_NEAR(glm::length(t), 1.0f, 1e-5f);
            ASSERT_NEAR(glm::dot(t, normals[i]), 0.0f, 1e-5f);
            ASSERT_GT(t.x, 0.0f) << "the tangent runs along +x";
            // The bitangent the shaders rebuild runs along +z, the way v grows.
            ASSERT_GT((glm::cross(normals[i], t) * tangents[i].w).z, 0.0f);
        }
    }
}

TEST(RenderGridNormals, CurvedGridAgreesWithPerTriangleNormalsInside) {
    const auto points =
        Grid([](float x, float z) { return 0.5f - 0.2f * std::exp(-(x * x + z * z) / 0.05f); });
    std::vector<glm::vec3> normals(points.size());
    std::vector<glm::vec4> tangents(points.size());
    GridNormals(points, kColumns, kRows, normals, tangents);

    MeshData mesh;
    mesh.positions = points;
    for (int c = 0; c + 1 < kColumns; ++c)
        for (int r = 0; r + 1 < kRows; ++r) {
            const auto i = std::uint32_t(c * kRows + r);
            // The first edge runs along +z and the second along +x. Their cross product points up,
            // so the triangle normals face the same way as the grid's.
            mesh.AddTriangle(i, i + 1, i + kRows);
            mesh.AddTriangle(i + 1, i + kRows + 1, i + kRows);
        }
    mesh.RecalculateNormals(180);
    // Border points are left out, because they lack neighbours on one side and the two methods may
    // differ there.
    for (int c = 1; c + 1 < kColumns; ++c)
        for (int r = 1; r + 1 < kRows; ++r) {
            const std::size_t i = std::size_t(c * kRows + r);
            // Both are unit vectors, so this allows an angle of 0.1 radians, about 5.7 degrees.
            EXPECT_GT(glm::dot(normals[i], mesh.normals[i]), std::cos(0.1f))
                << "column " << c << " row " << r;
        }
}

}  // namespace
}  // namespace oob
