#include "platform/render/ShadowProxy.h"

#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

namespace oob {

MeshData ShadowProxy(const MeshData& mesh, float cell) {
    const std::size_t count = mesh.positions.size();
    const bool skinned = mesh.joints.size() == count && mesh.weights.size() == count;
    // Cubes per bone: a hand that rests by a hip must not be welded to it.
    using Key = std::tuple<int, int, int, std::uint32_t>;
    std::map<Key, std::uint32_t> clusters;
    std::vector<std::uint32_t> clusterOf(count);
    std::vector<glm::vec3> sums;
    std::vector<int> members;
    for (std::size_t v = 0; v < count; ++v) {
        const glm::vec3 p = mesh.positions[v] / cell;
        const Key key{int(std::floor(p.x)), int(std::floor(p.y)), int(std::floor(p.z)),
                      skinned ? mesh.joints[v].x : 0u};
        const auto [found, added] = clusters.emplace(key, std::uint32_t(sums.size()));
        if (added) {
            sums.emplace_back(0);
            members.push_back(0);
        }
        clusterOf[v] = found->second;
        sums[found->second] += mesh.positions[v];
        ++members[found->second];
    }
    MeshData proxy;
    proxy.positions.resize(sums.size());
    for (std::size_t c = 0; c < sums.size(); ++c) proxy.positions[c] = sums[c] / float(members[c]);
    if (skinned) {
        std::vector<float> nearest(sums.size(), std::numeric_limits<float>::max());
        proxy.joints.resize(sums.size());
        proxy.weights.resize(sums.size());
        for (std::size_t v = 0; v < count; ++v) {
            const std::uint32_t c = clusterOf[v];
            const glm::vec3 d = mesh.positions[v] - proxy.positions[c];
            if (glm::dot(d, d) < nearest[c]) {
                nearest[c] = glm::dot(d, d);
                proxy.joints[c] = mesh.joints[v];
                proxy.weights[c] = mesh.weights[v];
            }
        }
    }
    // A part thinner than a cell folds flat into a face and its reverse: both go, and what is left
    // still runs every edge as often one way as the other, so the depth pass may skip its back faces.
    using Face = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;
    const auto canonical = [](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // The same face starts at its smallest index whichever corner it was written from.
        while (a > b || a > c) std::tie(a, b, c) = std::make_tuple(b, c, a);
        return Face{a, b, c};
    };
    std::map<Face, int> faces;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::uint32_t a = clusterOf[mesh.triangles[t]], b = clusterOf[mesh.triangles[t + 1]],
                            c = clusterOf[mesh.triangles[t + 2]];
        if (a == b || b == c || a == c) continue;
        const auto reverse = faces.find(canonical(a, c, b));
        if (reverse != faces.end() && reverse->second > 0)
            --reverse->second;
        else
            ++faces[canonical(a, b, c)];
    }
    for (const auto& [face, copies] : faces)
        for (int i = 0; i < copies; ++i) proxy.AddTriangle(std::get<0>(face), std::get<1>(face), std::get<2>(face));
    return proxy;
}

}  // namespace oob
