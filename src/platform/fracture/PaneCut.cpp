#include "platform/fracture/PaneCut.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Random.h"

namespace oob {

namespace {

// Where the pane's plane axes and its thickness lie in its frame: (a, b, k) right-handed, so a cell
// wound counter-clockwise in (a, b) faces +k.
struct Axes {
    int a, b, k;
};

Axes AxesOf(glm::vec3 extent) {
    int k = 2;
    if (extent.x < extent[k]) k = 0;
    if (extent.y < extent[k]) k = 1;
    return {(k + 1) % 3, (k + 2) % 3, k};
}

glm::vec3 Point(const Axes& axes, glm::vec2 inPlane, float depth) {
    glm::vec3 p(0);
    p[axes.a] = inPlane.x;
    p[axes.b] = inPlane.y;
    p[axes.k] = depth;
    return p;
}

// Keeps the side of the line through `m` facing away from `n` (dot(x - m, n) <= 0).
std::vector<glm::vec2> Clip(const std::vector<glm::vec2>& polygon, glm::vec2 m, glm::vec2 n) {
    std::vector<glm::vec2> out;
    out.reserve(polygon.size() + 1);
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2 p = polygon[i];
        const glm::vec2 q = polygon[(i + 1) % polygon.size()];
        const float dp = glm::dot(p - m, n);
        const float dq = glm::dot(q - m, n);
        if (dp <= 0) out.push_back(p);
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) out.push_back(p + (q - p) * (dp / (dp - dq)));
    }
    return out;
}

float Cross(glm::vec2 u, glm::vec2 v) { return u.x * v.y - u.y * v.x; }

}  // namespace

std::vector<glm::vec2> PaneCut::Seeds(glm::vec2 half, int count, std::uint64_t seed) {
    // Best of a few candidates each time (the one farthest from those taken): even enough that no
    // cell is a sliver, irregular enough to read as broken glass.
    constexpr int kCandidates = 10;
    Random random(seed);
    std::vector<glm::vec2> seeds;
    seeds.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        glm::vec2 best(0);
        float bestDistance = -1;
        for (int c = 0; c < kCandidates; ++c) {
            const glm::vec2 candidate(random.Range(-half.x, half.x), random.Range(-half.y, half.y));
            float nearest = INFINITY;
            for (const glm::vec2& taken : seeds) nearest = std::min(nearest, glm::distance(taken, candidate));
            if (nearest > bestDistance) {
                bestDistance = nearest;
                best = candidate;
            }
        }
        seeds.push_back(best);
    }
    return seeds;
}

std::vector<glm::vec2> PaneCut::Cell(const std::vector<glm::vec2>& seeds, std::size_t index, glm::vec2 half) {
    std::vector<glm::vec2> cell{{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    const glm::vec2 own = seeds[index];
    for (std::size_t j = 0; j < seeds.size() && !cell.empty(); ++j) {
        if (j == index || seeds[j] == own) continue;
        cell = Clip(cell, (own + seeds[j]) * 0.5f, seeds[j] - own);
    }
    // A clip through a corner leaves it twice; shared edges must meet corner to corner.
    const float eps = 1e-5f * std::max(half.x, half.y);
    std::vector<glm::vec2> clean;
    for (const glm::vec2& p : cell) {
        if (clean.empty() || glm::distance(clean.back(), p) > eps) clean.push_back(p);
    }
    while (clean.size() > 1 && glm::distance(clean.front(), clean.back()) <= eps) clean.pop_back();
    return clean.size() >= 3 ? clean : std::vector<glm::vec2>{};
}

std::vector<glm::vec2> PaneCut::Inset(const std::vector<glm::vec2>& polygon, float distance, glm::vec2 centre) {
    const std::size_t n = polygon.size();
    std::vector<glm::vec2> out(n);
    bool ok = n >= 3;
    for (std::size_t i = 0; ok && i < n; ++i) {
        // Corner i where the moved edges (i-1, i) and (i, i+1) meet.
        const glm::vec2 p0 = polygon[(i + n - 1) % n], p1 = polygon[i], p2 = polygon[(i + 1) % n];
        const glm::vec2 d0 = glm::normalize(p1 - p0), d1 = glm::normalize(p2 - p1);
        const glm::vec2 a = p0 + glm::vec2(-d0.y, d0.x) * distance;  // left of a CCW edge is inside
        const glm::vec2 b = p1 + glm::vec2(-d1.y, d1.x) * distance;
        const float denom = Cross(d0, d1);
        if (std::abs(denom) < 1e-6f) {
            out[i] = p1 + glm::vec2(-d1.y, d1.x) * distance;
            continue;
        }
        out[i] = a + d0 * (Cross(b - a, d1) / denom);
    }
    // A moved edge that turned round means the polygon was thinner than twice the distance.
    for (std::size_t i = 0; ok && i < n; ++i) {
        const glm::vec2 before = polygon[(i + 1) % n] - polygon[i];
        const glm::vec2 after = out[(i + 1) % n] - out[i];
        if (glm::dot(before, after) <= 0) ok = false;
    }
    if (ok) return out;
    for (std::size_t i = 0; i < n; ++i) out[i] = centre + (polygon[i] - centre) * 0.5f;
    return out;
}

std::vector<Shard> PaneCut::Cut(glm::vec3 extent, int count, std::uint64_t seed) {
    count = std::clamp(count, kMinShards, kMaxShards);
    const Axes axes = AxesOf(extent);
    const glm::vec2 half(extent[axes.a] * 0.5f, extent[axes.b] * 0.5f);
    const float depth = extent[axes.k] * 0.5f;
    const std::vector<glm::vec2> seeds = Seeds(half, count, seed);

    std::vector<Shard> shards;
    shards.reserve(seeds.size());
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::vector<glm::vec2> cell = Cell(seeds, i, half);
        if (cell.empty()) continue;
        const std::size_t n = cell.size();
        float area = 0;
        glm::vec2 centroid(0);
        for (std::size_t e = 0; e < n; ++e) {
            const float w = Cross(cell[e], cell[(e + 1) % n]);
            area += w;
            centroid += (cell[e] + cell[(e + 1) % n]) * w;
        }
        area *= 0.5f;
        if (area <= 0) continue;
        centroid /= 6 * area;

        Shard shard;
        shard.centre = Point(axes, centroid, 0);
        shard.volume = area * extent[axes.k];
        MeshData& mesh = shard.mesh;
        // Every face is flat, so each vertex takes its face's normal.
        auto vertex = [&](glm::vec2 p, float d, glm::vec3 normal) {
            const glm::vec2 uv((p.x + half.x) / (2 * half.x), (p.y + half.y) / (2 * half.y));
            mesh.normals.push_back(normal);
            return mesh.AddVertex(Point(axes, p - centroid, d), uv);
        };
        const glm::vec3 up = Point(axes, {0, 0}, 1);
        const std::vector<glm::vec2> inner = Inset(cell, kHullInset, centroid);
        const float innerDepth = std::max(depth - kHullInset, depth * 0.25f);
        for (float d : {innerDepth, -innerDepth}) {
            for (const glm::vec2& p : inner) shard.corners.push_back(Point(axes, p - centroid, d));
        }
        // Caps: a fan over the convex cell, facing +k on top and -k below.
        const std::uint32_t top = std::uint32_t(mesh.positions.size());
        for (const glm::vec2& p : cell) vertex(p, depth, up);
        const std::uint32_t bottom = std::uint32_t(mesh.positions.size());
        for (const glm::vec2& p : cell) vertex(p, -depth, -up);
        for (std::uint32_t e = 1; e + 1 < n; ++e) {
            mesh.AddTriangle(top, top + e, top + e + 1);
            mesh.AddTriangle(bottom, bottom + e + 1, bottom + e);
        }
        // Sides: one quad of its own per edge, so each keeps a flat normal.
        for (std::size_t e = 0; e < n; ++e) {
            const glm::vec2 p = cell[e];
            const glm::vec2 q = cell[(e + 1) % n];
            const glm::vec2 edge = glm::normalize(q - p);
            const glm::vec3 out = Point(axes, {edge.y, -edge.x}, 0);
            const std::uint32_t b0 = vertex(p, -depth, out);
            const std::uint32_t b1 = vertex(q, -depth, out);
            const std::uint32_t t1 = vertex(q, depth, out);
            const std::uint32_t t0 = vertex(p, depth, out);
            mesh.AddTriangle(b0, b1, t1);
            mesh.AddTriangle(b0, t1, t0);
        }
        mesh.RecalculateTangents();
        shards.push_back(std::move(shard));
    }
    return shards;
}

}  // namespace oob
