// The cut of a pane into shards: Voronoi cells of seeded points in the pane's plane, each extruded
// through the pane's thickness. Fracture runs it when the level is built; it is pure geometry, so
// tests and benchmarks call it directly.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/render/MeshData.h"

namespace oob {

struct Shard {
    glm::vec3 centre{0};            // the cell's centroid in the pane's frame, mid-thickness
    MeshData mesh;                  // closed prism around `centre`, normals and tangents filled
    // The prism's corners around `centre`, set in by kHullInset for a hull collider: the physics
    // rounds a hull out by its margin, and neighbours that overlap by it would push apart at once.
    std::vector<glm::vec3> corners;
    float volume = 0;
};

struct PaneCut {
    static constexpr int kMinShards = 8;
    static constexpr int kMaxShards = 24;
    static constexpr float kHullInset = 0.012f;  // a little more than the physics' hull margin

    // `extent` is the pane's box in its own frame without scale (edge lengths, centred on the
    // origin); its thinnest axis is the thickness. The same extent, count and seed give the same
    // shards, bit for bit. The count is clamped to kMinShards..kMaxShards.
    static std::vector<Shard> Cut(glm::vec3 extent, int count, std::uint64_t seed);

    // Points in the pane's plane, within ±half, kept apart so that no shard comes out a sliver.
    static std::vector<glm::vec2> Seeds(glm::vec2 half, int count, std::uint64_t seed);
    // The convex cell of seeds[index] inside the rectangle, counter-clockwise, no repeated corners.
    static std::vector<glm::vec2> Cell(const std::vector<glm::vec2>& seeds, std::size_t index, glm::vec2 half);
    // A convex counter-clockwise polygon with every edge moved `distance` inwards; one too small
    // for that is shrunk to half its size about `centre` instead.
    static std::vector<glm::vec2> Inset(const std::vector<glm::vec2>& polygon, float distance, glm::vec2 centre);
};

}  // namespace oob
