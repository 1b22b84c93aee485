/*
 * Turns a distance field into a mesh by sampling it once onto a grid, then working from those
 * stored samples to place vertices in cells and join them into quads. A table from cell to vertex
 * number links these two passes, so all vertices must exist before the first quad is built. The
 * relaxation that follows goes back to the caller's distance and gradient functions and moves
 * positions without changing which vertices are joined. The last step fixes the winding of the
 * mesh as a whole, and a separate edge check tells whether the result is closed.
 */
#include "SurfaceNets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <map>
#include <vector>

namespace oob::character {

namespace {

// Takes up to three Newton steps along the gradient. Dividing by the squared gradient length makes
// the step right for fields whose slope is not 1: at distance 0.1 with a gradient of length 2, the
// point moves 0.05.
glm::vec3 ProjectToSurface(glm::vec3 p, const std::function<float(glm::vec3)>& distance,
                           const std::function<glm::vec3(glm::vec3)>& gradient) {
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 g = gradient(p);
        const float g2 = glm::dot(g, g);
        // Where the gradient almost vanishes there is no usable direction and the division would
        // blow up, so the point stays where it has got to.
        if (g2 < 1e-12f) break;
        p -= g * (distance(p) / g2);
    }
    return p;
}

}  // namespace

// Counts directed edges, so a->b and b->a are separate entries and each must occur exactly once.
// Two triangles wound against each other therefore fail even if no hole exists. An empty mesh
// passes, and parts that touch at a single vertex are not detected, since only edges are compared.
bool IsClosedManifold(const MeshData& mesh) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3)
        for (std::size_t e = 0; e < 3; ++e) ++edges[{mesh.triangles[t + e], mesh.triangles[t + (e + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
    }
    return true;
}

MeshData SurfaceNets(const std::function<float(glm::vec3)>& distance,
                     const std::function<glm::vec3(glm::vec3)>& gradient, const MeshingOptions& options) {
    const glm::vec3 span = options.hi - options.lo;
    // These count sample points, one more than the cells along each axis. A span of 1.0 with a
    // cell of 0.3 gives ceil(3.33) + 1 = 5 samples, the last at 1.2, so the grid may reach past hi
    // but does not stop short of it.
    const int nx = int(std::ceil(span.x / options.cell)) + 1;
    const int ny = int(std::ceil(span.y / options.cell)) + 1;
    const int nz = int(std::ceil(span.z / options.cell)) + 1;
    auto sample = [&](int i, int j, int k) {
        return options.lo + glm::vec3(float(i), float(j), float(k)) * options.cell;
    };
    auto at = [&](int i, int j, int k) {
        return (std::size_t(k) * std::size_t(ny) + std::size_t(j)) * std::size_t(nx) + std::size_t(i);
    };

    std::vector<float> field(std::size_t(nx) * std::size_t(ny) * std::size_t(nz));
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) field[at(i, j, k)] = distance(sample(i, j, k));

    // One vertex per crossed cell, at the mean of its edge crossings.
    static constexpr std::array<std::array<int, 2>, 12> kEdges = {
        {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
    MeshData mesh;
    // Indexed like the field, by the cell's lowest corner; -1 marks a cell that the surface does
    // not cross.
    std::vector<std::int32_t> cellVertex(field.size(), -1);
    for (int k = 0; k + 1 < nz; ++k)
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                std::array<float, 8> corner;
                int inside = 0;
                // Bit 0 of the corner number is the x offset, bit 1 y and bit 2 z, so corner 5 is
                // (1, 0, 1). The pairs in kEdges differ in exactly one bit, and the same decoding
                // gives pa and pb below.
                for (int c = 0; c < 8; ++c) {
                    corner[std::size_t(c)] = field[at(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1))];
                    inside += corner[std::size_t(c)] < 0 ? 1 : 0;
                }
                if (inside == 0 || inside == 8) continue;
                glm::vec3 sum(0);
                int crossings = 0;
                for (const auto& edge : kEdges) {
                    const float a = corner[std::size_t(edge[0])], b = corner[std::size_t(edge[1])];
                    if ((a < 0) == (b < 0)) continue;
                    // Linear interpolation to the zero: a = -1 and b = 3 give t = 0.25. The ends
                    // lie on different sides here, so a - b cannot be zero.
                    const float t = a / (a - b);
                    const glm::vec3 pa(float(edge[0] & 1), float((edge[0] >> 1) & 1),
                                       float((edge[0] >> 2) & 1));
                    const glm::vec3 pb(float(edge[1] & 1), float((edge[1] >> 1) & 1),
                                       float((edge[1] >> 2) & 1));
                    sum += pa + (pb - pa) * t;
                    ++crossings;
                }
                cellVertex[at(i, j, k)] = std::int32_t(mesh.positions.size());
                mesh.positions.push_back(sample(i, j, k) + sum / float(crossings) * options.cell);
            }

    // One quad per crossed grid edge, joining the four cells around it; the inside end decides the turn.
    for (int k = 1; k + 1 < nz; ++k)
        for (int j = 1; j + 1 < ny; ++j)
            for (int i = 1; i + 1 < nx; ++i) {
                // The loops start at 1 because the quad for an edge needs the cells one step back
                // on the other two axes.
                const bool here = field[at(i, j, k)] < 0;
                for (int axis = 0; axis < 3; ++axis) {
                    const int di = axis == 0, dj = axis == 1, dk = axis == 2;
                    if (i + di >= nx || j + dj >= ny || k + dk >= nz) continue;
                    if (here == (field[at(i + di, j + dj, k + dk)] < 0)) continue;
                    // The two other axes, in cyclic order so the quad turns the same way for each axis.
                    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                    // A crossed edge belongs to all four cells around it, so each of them was
                    // given a vertex above and the -1 marker is not met here.
                    auto cell = [&](int du, int dv) {
                        int c[3] = {i, j, k};
                        c[u] -= du;
                        c[v] -= dv;
                        return std::uint32_t(cellVertex[at(c[0], c[1], c[2])]);
                    };
                    // This order circles the edge so that the quad faces along +axis, which is
                    // outward when the near end is inside. Swapping two opposite corners reverses
                    // the turn for the other case.
                    std::array<std::uint32_t, 4> q = {cell(1, 1), cell(0, 1), cell(0, 0), cell(1, 0)};
                    if (!here) std::swap(q[1], q[3]);
                    // Split along the shorter diagonal.
                    const float d02 = glm::length(mesh.positions[q[0]] - mesh.positions[q[2]]);
                    const float d13 = glm::length(mesh.positions[q[1]] - mesh.positions[q[3]]);
                    if (d02 <= d13) {
                        mesh.AddTriangle(q[0], q[1], q[2]);
                        mesh.AddTriangle(q[0], q[2], q[3]);
                    } else {
                        mesh.AddTriangle(q[0], q[1], q[3]);
                        mesh.AddTriangle(q[1], q[2], q[3]);
                    }
                }
            }

    // Relax towards the neighbours' mean, then back onto the surface: evener triangles, same shape.
    std::vector<std::vector<std::uint32_t>> neighbours(mesh.positions.size());
    // In a closed mesh each edge runs once each way, so storing only a->b still lists every
    // neighbour of a vertex, and lists it once.
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t a = mesh.triangles[t + std::size_t(e)],
                                b = mesh.triangles[t + std::size_t((e + 1) % 3)];
            neighbours[a].push_back(b);
        }
    for (auto& p : mesh.positions) p = ProjectToSurface(p, distance, gradient);
    for (int round = 0; round < options.relaxRounds; ++round) {
        // Positions are written to a second array so that every vertex averages the previous
        // round's values, whatever the vertex order.
        std::vector<glm::vec3> next(mesh.positions.size());
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            glm::vec3 mean(0);
            for (std::uint32_t n : neighbours[v]) mean += mesh.positions[n];
            mean /= float(std::max<std::size_t>(1, neighbours[v].size()));
            next[v] = ProjectToSurface(glm::mix(mesh.positions[v], mean, 0.5f), distance, gradient);
        }
        mesh.positions = std::move(next);
    }

    // Outside is where the field is positive: make the enclosed volume positive.
    double volume = 0;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const glm::dvec3 a(mesh.positions[mesh.triangles[t]]), b(mesh.positions[mesh.triangles[t + 1]]),
            c(mesh.positions[mesh.triangles[t + 2]]);
        // Each term is six times the signed volume of the tetrahedron from the origin to the
        // triangle. Only the sign of the sum is used, and the flip is all or nothing: it cannot
        // repair triangles that disagree with each other.
        volume += glm::dot(a, glm::cross(b, c));
    }
    if (volume < 0)
        for (std::size_t t = 0; t < mesh.triangles.size(); t += 3)
            std::swap(mesh.triangles[t + 1], mesh.triangles[t + 2]);
    return mesh;
}

}  // namespace oob::character
