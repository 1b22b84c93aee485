// The cut's geometry: how many shards, the same shards for the same seed, each a closed outward-facing
// solid inside the pane, and together the whole pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <map>
#include <tuple>

#include "platform/fracture/PaneCut.h"

namespace oob {
namespace {

// The count asked for and the count expected are separate because Cut keeps the result between 8
// and 24: the last two rows ask for 3 and 40 and expect 8 and 24. The extent holds full edge
// lengths, which the tests halve where they need distances from the centre.
struct CutCase {
    const char* name;
    glm::vec3 extent;
    int count;
    std::uint64_t seed;
    int expected;
};

const CutCase kCases[] = {
    {"thin in z, fewest", {2, 3, 0.05f}, 8, 7, 8},
    {"thin in x, most", {0.04f, 2, 3}, 24, 11, 24},
    {"thin in y", {3, 0.1f, 2}, 16, 3, 16},
    {"long and narrow", {6, 0.5f, 0.02f}, 20, 99, 20},
    {"too few asked", {1, 1, 0.1f}, 3, 5, 8},
    {"too many asked", {1, 1, 0.1f}, 40, 5, 24},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in CutCase's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class PaneCutCases : public ::testing::TestWithParam<CutCase> {};

// Sums the signed volumes of the tetrahedra between the origin and each triangle. For a closed
// mesh the parts outside the solid cancel, and inward winding makes the result negative. A cube of
// edge 2 around the origin has twelve triangles worth 2/3 each, which gives 8.
float MeshVolume(const MeshData& mesh) {
    double volume = 0;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const glm::vec3 a = mesh.positions[mesh.triangles[t]];
        const glm::vec3 b = mesh.positions[mesh.triangles[t + 1]];
        const glm::vec3 c = mesh.positions[mesh.triangles[t + 2]];
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return float(volume);
}

TEST_P(PaneCutCases, CountIsInRangeAndTheSameSeedGivesTheSameShards) {
    const CutCase& c = GetParam();
    const auto shards = PaneCut::Cut(c.extent, c.count, c.seed);
    EXPECT_EQ(int(shards.size()), c.expected);
    // The comparisons below are exact, not within a tolerance: the same input must repeat every
    // float and every index.
    const auto again = PaneCut::Cut(c.extent, c.count, c.seed);
    ASSERT_EQ(again.size(), shards.size());
    for (std::size_t i = 0; i < shards.size(); ++i) {
        EXPECT_EQ(again[i].centre, shards[i].centre);
        EXPECT_EQ(again[i].mesh.positions, shards[i].mesh.positions);
        EXPECT_EQ(again[i].mesh.triangles, shards[i].mesh.triangles);
    }
    const auto other = PaneCut::Cut(c.extent, c.count, c.seed + 1);
    // An empty result must end the test here, since the next line reads the first shard.
    ASSERT_FALSE(other.empty());
    EXPECT_NE(other[0].centre, shards[0].centre) << "another seed cracks it otherwise";
}

TEST_P(PaneCutCases, EveryShardIsClosedFacesOutwardAndStaysInsideThePane) {
    const CutCase& c = GetParam();
    const glm::vec3 half = c.extent * 0.5f;
    // The allowance grows with the longest edge, as float rounding does: for the 2 x 3 x 0.05 pane
    // it is 0.00003.
    const float eps = 1e-5f * std::max({c.extent.x, c.extent.y, c.extent.z});
    for (const Shard& shard : PaneCut::Cut(c.extent, c.count, c.seed)) {
        const MeshData& mesh = shard.mesh;
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        ASSERT_EQ(mesh.tangents.size(), mesh.positions.size());
        // Weld by position: faces keep their own vertices for flat normals.
        std::map<std::tuple<float, float, float>, int> ids;
        // emplace inserts only when the position is new and returns the stored entry either way,
        // so the first vertex at a position fixes its number. The match is exact, so faces that
        // meet must share bit-identical corners or their edge counts as open.
        auto id = [&](std::uint32_t v) {
            const glm::vec3 p = mesh.positions[v];
            return ids.emplace(std::make_tuple(p.x, p.y, p.z), int(ids.size())).first->second;
        };
        std::map<std::pair<int, int>, int> directed;
        for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            for (int e = 0; e < 3; ++e) {
                const int a = id(mesh.triangles[t + std::size_t(e)]);
                const int b = id(mesh.triangles[t + std::size_t((e + 1) % 3)]);
                // Direction matters: in a closed surface with consistent winding, two neighbouring
                // triangles run along their shared edge in opposite directions. Each directed edge
                // therefore occurs once, and so does its reverse.
                ++directed[{a, b}];
            }
        }
        for (const auto& [edge, uses] : directed) {
            EXPECT_EQ(uses, 1) << c.name << ": edge used twice the same way";
            EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << c.name << ": an open edge";
        }
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            // Mesh positions are relative to the shard's centre, while the pane is centred on the
            // origin, so the centre is added before comparing with the half extents.
            const glm::vec3 p = shard.centre + mesh.positions[v];
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LE(std::abs(p[axis]), half[axis] + eps) << c.name << ": outside the pane";
            // Convex around its centroid: every face looks away from it.
            EXPECT_NEAR(glm::length(mesh.normals[v]), 1, 1e-4f);
            EXPECT_GT(glm::dot(mesh.normals[v], mesh.positions[v]), 0) << c.name << ": a face looks inward";
        }
        // The signed volume depends on the winding of the triangles, so this also catches
        // triangles wound inward whose stored normals point outward.
        EXPECT_NEAR(MeshVolume(mesh), shard.volume, shard.volume * 1e-3f);
        // The smallest piece that runs through the whole thickness is a triangular prism, with
        // three corners on either side.
        EXPECT_GE(shard.corners.size(), 6u);
    }
}

TEST_P(PaneCutCases, ShardsTogetherFillThePane) {
    const CutCase& c = GetParam();
    const float pane = c.extent.x * c.extent.y * c.extent.z;
    // The stored volumes and those measured from the meshes are summed apart, so an error in one
    // cannot hide behind the other.
    float fields = 0, meshes = 0;
    glm::vec3 weighted(0);
    for (const Shard& shard : PaneCut::Cut(c.extent, c.count, c.seed)) {
        fields += shard.volume;
        meshes += MeshVolume(shard.mesh);
        weighted += shard.centre * shard.volume;
    }
    EXPECT_NEAR(fields, pane, pane * 1e-4f);
    EXPECT_NEAR(meshes, pane, pane * 1e-3f);
    // No overlaps and no gaps put the mass centre back at the pane's centre.
    EXPECT_LT(glm::length(weighted / pane), 1e-3f * glm::length(c.extent));
}

INSTANTIATE_TEST_SUITE_P(Fracture, PaneCutCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must be unique. "thin in z, fewest" becomes
                             // "thin_in_z__fewest", with one underscore for the comma and one for
                             // the space.
                             std::string name = info.param.name;
                             std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

TEST(FractureSeeds, NoTwoSeedsCrowdEachOther) {
    // Uniform points would leave slivers; best-candidate spacing keeps every pair apart.
    const glm::vec2 half(1, 1.5f);
    for (std::uint64_t seed : {1u, 2u, 3u, 42u}) {
        // The rectangle measures 2 x 3, so 24 seeds have 0.25 of area each, about 0.5 apart on an
        // even grid. The limit of 0.15 leaves room for uneven spacing but not for near-duplicates.
        const auto seeds = PaneCut::Seeds(half, 24, seed);
        float nearest = INFINITY;
        for (std::size_t i = 0; i < seeds.size(); ++i)
            for (std::size_t j = i + 1; j < seeds.size(); ++j) nearest = std::min(nearest, glm::distance(seeds[i], seeds[j]));
        EXPECT_GT(nearest, 0.15f) << "seed " << seed;
    }
}

}  // namespace
}  // namespace oob
