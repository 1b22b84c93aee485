/*
 * Builds the fluid box from a grid of points stored column by column, followed by four bottom
 * corners. Build lays out the triangles and uvs once and calls Update for the rest, so a moved
 * grid goes through the same code as a new one. Flat caches the unmoved box by grid size.
 */
#include "oobleck/FluidSurfaceMesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/geometric.hpp>
#include <map>
#include <mutex>
#include <utility>

#include "platform/render/GridNormals.h"

namespace oob {

namespace {
// In order around the base, so corners k and k + 1 always share a wall.
constexpr glm::vec3 kBottom[4] = {
    {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}};
}

// A pool 4 wide and 8 long with 16 columns has a spacing of 0.25, so 8 / 0.25 + 1 = 33 rows.
int FluidSurfaceMesh::RowCount(glm::vec3 poolScale, int columns) {
    const float quotient = poolScale.z / (poolScale.x / float(columns));
    // nearbyint rounds in the default mode, to nearest with halves to even.
    return int(std::nearbyint(quotient)) + 1;
}

std::vector<glm::vec3> FluidSurfaceMesh::StartPoints(int columns, int rows) {
    std::vector<glm::vec3> points;
    points.reserve(std::size_t(columns * rows));
    // Both counts must be at least 2, as the steps divide by count - 1. The first and last points
    // land exactly on -0.5 and 0.5, which the corner search in Build relies on.
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            points.emplace_back(-0.5f + float(i) / float(columns - 1), 0.5f,
                                -0.5f + float(j) / float(rows - 1));
    return points;
}

void FluidSurfaceMesh::Build(MeshData& mesh, std::span<const glm::vec3> points, int columns, int rows) {
    const auto n = std::uint32_t(columns * rows);
    const auto y = std::uint32_t(rows);
    mesh = MeshData{};
    mesh.positions.assign(points.begin(), points.end());
    mesh.positions.insert(mesh.positions.end(), std::begin(kBottom), std::end(kBottom));
    mesh.uvs.reserve(mesh.positions.size());
    for (const glm::vec3& p : mesh.positions) mesh.uvs.emplace_back(p.x + 0.5f, p.z + 0.5f);

    const std::uint32_t cells = std::uint32_t((columns - 1) * (rows - 1));
    mesh.triangles.reserve(cells * 6 + 24);
    for (std::uint32_t k = 0; k < cells; ++k) {
        // Skips the last point of each column, which starts no cell: with 33 rows, cell 31 starts
        // at point 31 and cell 32 at point 33.
        const std::uint32_t c = k + k / (y - 1);
        mesh.AddTriangle(c, c + 1, c + y);
        mesh.AddTriangle(c + 1, c + y + 1, c + y);
    }
    // Walls reuse the grid's corner vertices, found by exact comparison, so the corners must not
    // have moved when Build runs.
    auto topOf = [&](glm::vec3 bottom) {
        const glm::vec3 top(bottom.x, 0.5f, bottom.z);
        auto found = std::find(mesh.positions.begin(), mesh.positions.end(), top);
        assert(found != mesh.positions.end() && "a corner of the grid has moved");
        return std::uint32_t(found - mesh.positions.begin());
    };
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t from = n + k, to = n + (k + 1) % 4;
        const std::uint32_t fromTop = topOf(kBottom[k]), toTop = topOf(kBottom[(k + 1) % 4]);
        mesh.AddTriangle(to, toTop, from);
        mesh.AddTriangle(toTop, fromTop, from);
    }
    // Sized here so that Update only has to overwrite.
    mesh.normals.resize(mesh.positions.size());
    mesh.tangents.resize(mesh.positions.size());
    Update(mesh, points, columns, rows);
}

void FluidSurfaceMesh::Update(MeshData& mesh, std::span<const glm::vec3> points, int columns, int rows) {
    const std::size_t n = std::size_t(columns * rows);
    assert(points.size() == n && mesh.positions.size() == n + 4 && "Build first, with the same grid");
    std::copy(points.begin(), points.end(), mesh.positions.begin());
    GridNormals(points, columns, rows, mesh.normals, mesh.tangents);
    // A bottom corner leans out of both of its walls.
    for (std::size_t k = 0; k < 4; ++k) {
        // The corner at x = -0.5, z = -0.5 gets a normal of about (-0.71, 0, -0.71).
        mesh.normals[n + k] = glm::normalize(glm::vec3(kBottom[k].x, 0, kBottom[k].z));
        mesh.tangents[n + k] = glm::vec4(0, 1, 0, 1);
    }
}

std::shared_ptr<const MeshData> FluidSurfaceMesh::Flat(int columns, int rows) {
    static std::mutex guard;
    static std::map<std::pair<int, int>, std::weak_ptr<const MeshData>> shown;
    // Held through the build, so two threads asking for the same grid get one mesh. The weak entry
    // lets the mesh go with its last user, and a later call builds it again.
    const std::lock_guard lock(guard);
    std::weak_ptr<const MeshData>& entry = shown[{columns, rows}];
    if (auto mesh = entry.lock()) return mesh;
    auto mesh = std::make_shared<MeshData>();
    Build(*mesh, StartPoints(columns, rows), columns, rows);
    entry = mesh;
    return mesh;
}

}  // namespace oob
