/*
 * Checks the geometry of a pool's surface without a GPU or a scene. A pool's scale gives the
 * number of rows, StartPoints lays out a flat grid in unit space, Build turns it into a box
 * without a bottom, and Update rewrites that mesh after points have moved. Points are stored
 * column by column along z, so index = column * Y + row, and the mesh keeps this numbering in
 * front of its four bottom corners; the index arithmetic in the tests rests on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <glm/geometric.hpp>
#include <vector>

#include "oobleck/FluidSurfaceMesh.h"

namespace oob {
namespace {

TEST(FluidSurfaceMesh, RowsFollowThePoolsLengthOverItsSpacing) {
    struct Case {
        glm::vec3 scale;
        int rows;
    } cases[] = {
        {{4, 1, 10}, 41},   {{16, 1, 2.5f}, 3},  // a quotient of exactly 2.5: halves go to the even integer
        {{16, 1, 3.5f}, 5},                      // 3.5 goes up to 4
        {{16, 1, 1.5f}, 3}, {{4, 2, 4}, 17},
        {{4, 1, 0.1f}, 1},  // shorter than one spacing: one row, which the pool refuses
    };
    // The expected rows follow from a spacing of scale.x / 16: for 4 x 10 it is 0.25, so 10 / 0.25
    // = 40 gaps and 41 rows. A length of 0.1 gives 0.4, rounded to 0 gaps, so 1 row.
    for (const Case& c : cases) EXPECT_EQ(FluidSurfaceMesh::RowCount(c.scale, 16), c.rows) << c.scale.z;
}

class FluidSurfaceMeshGrid : public ::testing::Test {
protected:
    static constexpr int X = 16, Y = 41, N = X * Y;
    void SetUp() override {
        points = FluidSurfaceMesh::StartPoints(X, Y);
        FluidSurfaceMesh::Build(mesh, points, X, Y);
    }
    std::vector<glm::vec3> points;
    MeshData mesh;
};

TEST_F(FluidSurfaceMeshGrid, StartsFlatOnTheTopInGridOrder) {
    ASSERT_EQ(points.size(), std::size_t(N));
    EXPECT_EQ(points[0], glm::vec3(-0.5f, 0.5f, -0.5f));
    EXPECT_EQ(points[Y - 1], glm::vec3(-0.5f, 0.5f, 0.5f));
    EXPECT_EQ(points[(X - 1) * Y], glm::vec3(0.5f, 0.5f, -0.5f));
    EXPECT_EQ(points[N - 1], glm::vec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(points[3 * Y + 4], glm::vec3(-0.5f + 3.0f / 15, 0.5f, -0.5f + 4.0f / 40));
    for (int k = 0; k < N; ++k) EXPECT_EQ(mesh.normals[std::size_t(k)], glm::vec3(0, 1, 0));
}

TEST_F(FluidSurfaceMeshGrid, HasTheTopCellsFourWallsAndNoBottom) {
    ASSERT_EQ(mesh.positions.size(), std::size_t(N + 4));
    EXPECT_EQ(mesh.positions[N], glm::vec3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(mesh.positions[N + 2], glm::vec3(0.5f, -0.5f, 0.5f));
    // 15 * 40 cells of two triangles make 3600 indices; the 24 after them are four walls of two
    // triangles.
    const std::size_t top = std::size_t(6 * (X - 1) * (Y - 1));
    ASSERT_EQ(mesh.triangles.size(), top + 24);
    // The second cell of the second column: point c = Y + 1.
    const std::uint32_t c = Y + 1;
    // A column has Y - 1 = 40 cells, so this is cell 41, whose indices start at 246.
    const std::size_t k = std::size_t(Y - 1) + 1;
    EXPECT_EQ(std::vector<std::uint32_t>(mesh.triangles.begin() + long(6 * k),
                                         mesh.triangles.begin() + long(6 * k + 6)),
              (std::vector<std::uint32_t>{c, c + 1, c + Y, c + 1, c + Y + 1, c + Y}));
    // A wall takes just the grid's corner points for its top edge, so a raised point between two
    // corners does not change the wall.
    const std::vector<std::uint32_t> walls{
        N + 1, Y - 1,       N,     Y - 1,       0,           N,      // x = -0.5
        N + 2, N - 1,       N + 1, N - 1,       Y - 1,       N + 1,  // z = 0.5
        N + 3, (X - 1) * Y, N + 2, (X - 1) * Y, N - 1,       N + 2,  // x = 0.5
        N,     0,           N + 3, 0,           (X - 1) * Y, N + 3,  // z = -0.5
    };
    EXPECT_EQ(std::vector<std::uint32_t>(mesh.triangles.begin() + long(top), mesh.triangles.end()), walls);
    // Every triangle winds outwards: away from the box's centre.
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const glm::vec3 a = mesh.positions[mesh.triangles[t]], b = mesh.positions[mesh.triangles[t + 1]],
                        d = mesh.positions[mesh.triangles[t + 2]];
        // The box is centred on the origin, so a triangle's centroid serves as an outward
        // direction, and a positive dot product means its normal points the same way.
        EXPECT_GT(glm::dot(glm::cross(b - a, d - a), (a + b + d) / 3.0f), 0.0f) << "triangle " << t / 3;
    }
}

TEST_F(FluidSurfaceMeshGrid, UpdateFollowsMovedPointsWithoutReallocating) {
    const auto* positions = mesh.positions.data();
    const auto* normals = mesh.normals.data();
    const auto triangles = mesh.triangles;
    // A ridge along the pool's middle column tilts the normals of its neighbours.
    for (int j = 1; j + 1 < Y; ++j) points[std::size_t(8 * Y + j)].y = 0.6f;
    FluidSurfaceMesh::Update(mesh, points, X, Y);
    EXPECT_EQ(mesh.positions.data(), positions);
    EXPECT_EQ(mesh.normals.data(), normals);
    EXPECT_EQ(mesh.triangles, triangles);
    EXPECT_EQ(mesh.positions[8 * Y + 20].y, 0.6f);
    EXPECT_LT(mesh.normals[7 * Y + 20].x, -0.1f) << "left of the ridge leans to -x";
    EXPECT_GT(mesh.normals[9 * Y + 20].x, 0.1f);
    // Column 2 has columns 1 and 3 beside it, both flat, so its normal must come out exactly
    // upright.
    EXPECT_EQ(mesh.normals[2 * Y + 20], glm::vec3(0, 1, 0)) << "flat goo away from it";
}

}  // namespace
}  // namespace oob
