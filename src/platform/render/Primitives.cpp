/*
 * Builds the primitive meshes from profiles revolved about the Y axis and from flat grids. The
 * public functions choose the profiles and sizes; AddLathe, AddCap and AddFace append to one
 * MeshData, counting their indices from the vertices already there, so parts can be added one
 * after another. Triangles wind anticlockwise seen from outside; a profile listed bottom to top
 * would turn its surface inside out. Finish comes last, once the mesh has its vertices and
 * triangles.
 */
#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <vector>

namespace oob {

namespace {

// One ring of a lathe. A radius of exactly 0 marks a pole, where the ring shrinks to a point.
struct ProfileRow {
    float radius, y, v;
};

// Revolves rows (top to bottom) about the Y axis; a column is repeated at the seam for the uvs.
void AddLathe(MeshData& mesh, const std::vector<ProfileRow>& rows, int segments) {
    const std::uint32_t first = std::uint32_t(mesh.positions.size());
    const std::uint32_t columns = std::uint32_t(segments + 1);
    for (const ProfileRow& row : rows) {
        for (int j = 0; j <= segments; ++j) {
            float u = float(j) / float(segments);
            // The seam's column at exactly the first one's place (sin 2pi is not 0 in floats), so the
            // solid stays closed where its uvs split.
            float theta = float(j % segments) / float(segments) * glm::two_pi<float>();
            mesh.AddVertex({row.radius * std::sin(theta), row.y, row.radius * std::cos(theta)}, {u, row.v});
        }
    }
    for (std::uint32_t i = 0; i + 1 < rows.size(); ++i) {
        for (std::uint32_t j = 0; j < std::uint32_t(segments); ++j) {
            std::uint32_t a = first + i * columns + j, b = a + columns, c = b + 1, d = a + 1;
            // At a pole two corners of the quad fall on one point, so the triangle between them is
            // left out. The default sphere thus has 2 x 24 x 16 - 2 x 24 = 720 triangles.
            if (rows[i + 1].radius > 0) mesh.AddTriangle(a, b, c);
            if (rows[i].radius > 0) mesh.AddTriangle(a, c, d);
        }
    }
}

// v runs the opposite way on the two caps, so that an image is mirrored on neither when seen from
// outside.
void AddCap(MeshData& mesh, float radius, float y, int segments, bool up) {
    std::uint32_t centre = mesh.AddVertex({0, y, 0}, {0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        float theta = float(j % segments) / float(segments) * glm::two_pi<float>();
        float s = std::sin(theta), c = std::cos(theta);
        mesh.AddVertex({radius * s, y, radius * c}, {0.5f + 0.5f * s, 0.5f + (up ? -0.5f : 0.5f) * c});
    }
    for (std::uint32_t j = 0; j < std::uint32_t(segments); ++j) {
        std::uint32_t p = centre + 1 + j, q = p + 1;
        if (up)
            mesh.AddTriangle(centre, p, q);
        else
            mesh.AddTriangle(centre, q, p);
    }
}

// halfU and halfV reach from the centre to the edges. A count below 1 is taken as 1; n = 2 gives 9
// vertices and 8 triangles.
void AddFace(MeshData& mesh, glm::vec3 centre, glm::vec3 halfU, glm::vec3 halfV, int subdivisions) {
    const std::uint32_t first = std::uint32_t(mesh.positions.size());
    const int n = std::max(subdivisions, 1);
    for (int y = 0; y <= n; ++y) {
        for (int x = 0; x <= n; ++x) {
            float u = float(x) / float(n), v = float(y) / float(n);
            mesh.AddVertex(centre + halfU * (2 * u - 1) + halfV * (2 * v - 1), {u, v});
        }
    }
    const std::uint32_t row = std::uint32_t(n + 1);
    for (std::uint32_t y = 0; y < std::uint32_t(n); ++y) {
        for (std::uint32_t x = 0; x < std::uint32_t(n); ++x) {
            std::uint32_t a = first + y * row + x, b = a + 1, c = b + row, d = a + row;
            mesh.AddTriangle(a, b, c);
            mesh.AddTriangle(a, c, d);
        }
    }
}

MeshData Finish(MeshData mesh) {
    mesh.RecalculateNormals();
    mesh.RecalculateTangents();
    return mesh;
}

}  // namespace

MeshData BoxMesh() {
    MeshData mesh;
    const glm::vec3 x{0.5f, 0, 0}, y{0, 0.5f, 0}, z{0, 0, 0.5f};
    // halfU x halfV points along the face normal, so both triangles wind outwards.
    AddFace(mesh, x, -z, y, 1);
    AddFace(mesh, -x, z, y, 1);
    AddFace(mesh, y, x, -z, 1);
    AddFace(mesh, -y, x, z, 1);
    AddFace(mesh, z, x, y, 1);
    AddFace(mesh, -z, -x, y, 1);
    return Finish(std::move(mesh));
}

MeshData PlaneMesh(int subdivisions) {
    MeshData mesh;
    // halfV runs along -Z because X x -Z is +Y; with +Z the plane would face down.
    AddFace(mesh, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, subdivisions);
    return Finish(std::move(mesh));
}

MeshData SphereMesh(int segments, int rings) {
    std::vector<ProfileRow> rows;
    for (int i = 0; i <= rings; ++i) {
        float phi = float(i) / float(rings) * glm::pi<float>();
        // The poles get a literal 0: sin(pi) is not 0 in floats, and the ring's points would not
        // quite meet.
        rows.push_back({i == 0 || i == rings ? 0.0f : 0.5f * std::sin(phi), 0.5f * std::cos(phi),
                        1.0f - float(i) / float(rings)});
    }
    MeshData mesh;
    AddLathe(mesh, rows, segments);
    return Finish(std::move(mesh));
}

MeshData CylinderMesh(int segments, float radius, float height) {
    MeshData mesh;
    AddLathe(mesh, {{radius, height / 2, 1}, {radius, -height / 2, 0}}, segments);
    AddCap(mesh, radius, height / 2, segments, true);
    AddCap(mesh, radius, -height / 2, segments, false);
    return Finish(std::move(mesh));
}

MeshData CapsuleMesh(int segments, int capRings, float radius, float height) {
    // height includes the caps, so half is half the straight part, 0.5 for the defaults. A height
    // under 2 x radius gives 0, and so a sphere of that radius.
    const float half = std::max(height / 2 - radius, 0.0f);
    const float total = 2 * (half + radius);
    std::vector<ProfileRow> rows;
    auto addRow = [&](float phi, float offset, bool pole) {
        float y = radius * std::cos(phi) + offset;
        rows.push_back({pole ? 0.0f : radius * std::sin(phi), y, (y + half + radius) / total});
    };
    // Both loops end or start at the equator, at +half and -half, and the band between those two
    // rows is the straight side. v follows height: with the defaults the rows lie at y 0.5 and
    // -0.5, so v is 0.75 and 0.25.
    for (int i = 0; i <= capRings; ++i)
        addRow(float(i) / float(capRings) * glm::half_pi<float>(), half, i == 0);
    for (int i = 0; i <= capRings; ++i)
        addRow(glm::half_pi<float>() + float(i) / float(capRings) * glm::half_pi<float>(), -half,
               i == capRings);
    MeshData mesh;
    AddLathe(mesh, rows, segments);
    return Finish(std::move(mesh));
}

}  // namespace oob
