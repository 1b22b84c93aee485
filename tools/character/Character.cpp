#include "Character.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>

#include "SeamCut.h"
#include "SurfaceNets.h"

namespace oob::character {

namespace {

float SegmentDistance(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    const float t = length2 > 0 ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// A flattened sphere of 12 x 8 faces sitting on the surface, wholly on its bone.
void AddDecal(const BodyPlan& plan, const Decal& decal, MeshData& mesh) {
    // Where the ray leaves the body: halve the step between inside and outside.
    float inside = 0, outside = 0.5f;
    for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (inside + outside);
        (plan.Distance(decal.from + decal.direction * mid) < 0 ? inside : outside) = mid;
    }
    const glm::vec3 surface = decal.from + decal.direction * outside;
    const glm::vec3 z = glm::normalize(plan.Gradient(surface));
    const glm::vec3 x = glm::normalize(glm::cross(glm::vec3(0, 1, 0), z));
    const glm::vec3 y = glm::cross(z, x);
    const glm::vec3 centre = surface - z * (decal.radii.z * 0.3f);
    constexpr int kRings = 8, kSegments = 12;
    const std::uint32_t first = std::uint32_t(mesh.positions.size());
    auto add = [&](float polar, float around) {
        const glm::vec3 unit(std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around),
                             std::cos(polar));
        mesh.positions.push_back(centre + x * (unit.x * decal.radii.x) + y * (unit.y * decal.radii.y) +
                                 z * (unit.z * decal.radii.z));
        mesh.normals.push_back(glm::normalize(x * (unit.x / decal.radii.x) + y * (unit.y / decal.radii.y) +
                                              z * (unit.z / decal.radii.z)));
        mesh.colours.push_back(plan.colours[std::size_t(decal.colour)]);
        mesh.joints.push_back(glm::uvec4(std::uint32_t(decal.bone), 0, 0, 0));
        mesh.weights.push_back(glm::vec4(1, 0, 0, 0));
    };
    const float pi = 3.14159265f;
    add(0, 0);
    for (int ring = 1; ring < kRings; ++ring)
        for (int s = 0; s < kSegments; ++s) add(pi * float(ring) / kRings, 2 * pi * float(s) / kSegments);
    add(pi, 0);
    const std::uint32_t last = std::uint32_t(mesh.positions.size()) - 1;
    auto at = [&](int ring, int s) {
        return first + 1 + std::uint32_t((ring - 1) * kSegments + (s % kSegments));
    };
    for (int s = 0; s < kSegments; ++s) {
        mesh.AddTriangle(first, at(1, s), at(1, s + 1));
        for (int ring = 1; ring + 1 < kRings; ++ring) {
            mesh.AddTriangle(at(ring, s), at(ring + 1, s), at(ring + 1, s + 1));
            mesh.AddTriangle(at(ring, s), at(ring + 1, s + 1), at(ring, s + 1));
        }
        mesh.AddTriangle(last, at(kRings - 1, s + 1), at(kRings - 1, s));
    }
}

}  // namespace

Character Character::Player() {
    Character character;
    character.plan = BodyPlan::Player();
    character.clips = PlayerClips(character.plan);
    const BodyPlan& plan = character.plan;
    MeshingOptions options;
    plan.Bounds(options.lo, options.hi);
    // A cell of 3.7 cm gives about 3,800 triangles: as round a silhouette at phone size as twice as
    // many, and the software renderer's cost of the character goes with its vertices, twice a frame.
    options.cell = 0.037f;
    // Where a thin part meets the grid badly the net pinches; a grid shifted by a fraction of a cell
    // does not. The shifts are fixed, so the output stays the same on every run.
    const glm::vec3 lo = options.lo;
    for (int attempt = 0; attempt < 16; ++attempt) {
        options.lo = lo - glm::vec3(0.37f, 0.61f, 0.23f) * (float(attempt) * options.cell / 16.0f);
        character.mesh = SurfaceNets([&](glm::vec3 p) { return plan.Distance(p); },
                                     [&](glm::vec3 p) { return plan.Gradient(p); }, options);
        if (IsClosedManifold(character.mesh)) break;
    }
    MeshData& mesh = character.mesh;
    // The torso's colour changes at the waist and the collar; with a row of vertices just below and just
    // above each, the change is a straight thin band instead of a zigzag along the grid's rows.
    constexpr float kSeamBand = 0.003f;
    for (const float seam : {plan.waist, plan.collar}) {
        for (const float side : {-kSeamBand, kSeamBand}) {
            CutAtHeight(mesh, seam + side, [&](glm::vec3 p) { return plan.IsTorso(p); });
        }
    }
    mesh.normals.reserve(mesh.positions.size());
    mesh.colours.reserve(mesh.positions.size());
    for (const glm::vec3& p : mesh.positions) {
        mesh.normals.push_back(glm::normalize(plan.Gradient(p)));
        mesh.colours.push_back(plan.ColourAt(p));
    }
    ComputeWeights(plan, mesh);
    for (const Decal& decal : plan.decals) AddDecal(plan, decal, mesh);
    return character;
}

void ComputeWeights(const BodyPlan& plan, MeshData& mesh) {
    mesh.joints.assign(mesh.positions.size(), glm::uvec4(0));
    mesh.weights.assign(mesh.positions.size(), glm::vec4(0));
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        // Distance beyond the bone's own thickness, so a thick thigh and a thin wrist weigh alike.
        std::vector<std::pair<float, std::uint32_t>> scored;
        for (std::size_t b = 0; b < plan.bones.size(); ++b) {
            const PlanBone& bone = plan.bones[b];
            const float d =
                std::max(0.0f, SegmentDistance(mesh.positions[v], bone.head, bone.tail) - bone.radius);
            const float w = 1.0f / std::pow(d + 0.02f, 4.0f);
            scored.emplace_back(w, std::uint32_t(b));
        }
        std::stable_sort(scored.begin(), scored.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        // The two strongest, less the third's share: where the second and third trade places the
        // second weighs nothing, so the skin has no crease there. Inside three bones' capsules at once
        // all three are at their peak; any two of them then do.
        std::array<float, 2> w{scored[0].first - scored[2].first, scored[1].first - scored[2].first};
        if (w[0] <= scored[0].first * 1e-4f) w = {scored[0].first, scored[1].first};
        float total = w[0] + w[1];
        // Drop what hardly counts, so a vertex is not pulled by a far bone's tiny share.
        if (w[1] / total < 0.02f) {
            w[1] = 0;
            total = w[0];
        }
        for (std::size_t i = 0; i < 2; ++i) {
            mesh.joints[v][int(i)] = w[i] > 0 ? scored[i].second : 0;
            mesh.weights[v][int(i)] = w[i] / total;
        }
        // Make the sum exactly 1 in floats: the largest share takes the rounding.
        mesh.weights[v][0] = 1.0f - (mesh.weights[v][1] + mesh.weights[v][2] + mesh.weights[v][3]);
    }
}

}  // namespace oob::character
