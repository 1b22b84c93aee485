#include "SeamCut.h"

#include <array>
#include <map>
#include <set>
#include <utility>

namespace oob::character {

namespace {

using Edge = std::pair<std::uint32_t, std::uint32_t>;

Edge Key(std::uint32_t a, std::uint32_t b) { return a < b ? Edge{a, b} : Edge{b, a}; }

}  // namespace

void CutAtHeight(MeshData& mesh, float height, const std::function<bool(glm::vec3)>& where) {
    // A vertex on the plane counts as above it, so an edge crosses exactly when its ends differ.
    auto above = [&](std::uint32_t v) { return mesh.positions[v].y >= height; };
    const std::size_t triangleCount = mesh.triangles.size() / 3;
    auto corner = [&](std::size_t t, int k) { return mesh.triangles[t * 3 + std::size_t(k)]; };
    // The two crossing edges of a crossing triangle, or none.
    auto crossing = [&](std::size_t t) -> std::array<Edge, 2> {
        std::array<Edge, 2> out{};
        int n = 0;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = corner(t, k), b = corner(t, (k + 1) % 3);
            if (above(a) != above(b) && n < 2) out[std::size_t(n++)] = Key(a, b);
        }
        if (n != 2) out = {};
        return out;
    };
    std::vector<std::size_t> crossers;
    std::set<Edge> cut;
    for (std::size_t t = 0; t < triangleCount; ++t) {
        const auto edges = crossing(t);
        if (edges[0] == edges[1]) continue;
        crossers.push_back(t);
        if (where(mesh.positions[corner(t, 0)]) || where(mesh.positions[corner(t, 1)]) ||
            where(mesh.positions[corner(t, 2)])) {
            cut.insert(edges.begin(), edges.end());
        }
    }
    // A triangle with one cut edge must cut its other crossing edge too, or the mesh would crack there.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t t : crossers) {
            const auto edges = crossing(t);
            if (cut.count(edges[0]) != cut.count(edges[1])) {
                cut.insert(edges.begin(), edges.end());
                grew = true;
            }
        }
    }
    std::map<Edge, std::uint32_t> onPlane;
    for (const Edge& e : cut) {
        const glm::vec3 a = mesh.positions[e.first], b = mesh.positions[e.second];
        const float t = (height - a.y) / (b.y - a.y);
        glm::vec3 p = a + (b - a) * t;
        p.y = height;
        onPlane[e] = std::uint32_t(mesh.positions.size());
        mesh.positions.push_back(p);
    }
    std::vector<std::uint32_t> out;
    out.reserve(mesh.triangles.size() + crossers.size() * 6);
    std::size_t next = 0;
    for (std::size_t t = 0; t < triangleCount; ++t) {
        const bool isCrosser = next < crossers.size() && crossers[next] == t;
        if (isCrosser) ++next;
        if (!isCrosser || !cut.count(crossing(t)[0])) {
            for (int k = 0; k < 3; ++k) out.push_back(corner(t, k));
            continue;
        }
        // Rotate so that corner 0 is the one alone on its side; the winding is kept.
        int alone = 0;
        for (int k = 0; k < 3; ++k) {
            if (above(corner(t, k)) != above(corner(t, (k + 1) % 3)) &&
                above(corner(t, k)) != above(corner(t, (k + 2) % 3))) {
                alone = k;
            }
        }
        const std::uint32_t a = corner(t, alone), b = corner(t, (alone + 1) % 3), c = corner(t, (alone + 2) % 3);
        const std::uint32_t ab = onPlane.at(Key(a, b)), ac = onPlane.at(Key(a, c));
        out.insert(out.end(), {a, ab, ac, ab, b, c, ab, c, ac});
    }
    mesh.triangles = std::move(out);
}

}  // namespace oob::character
