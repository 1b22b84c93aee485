// The autoplayer's memory of the ground: what it recalls is what a fresh probe would see, away from the
// very edges of road and goo, on straight and curving runs; it looks again only at the little that is
// new each look; and it forgets what lies behind and, with a new level, everything.
#include "app/GroundMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <vector>

namespace oob {
namespace {

using Ground = GroundMemory::Ground;

constexpr int kProbes = 30;
constexpr float kSpacing = 0.5f;

// A world seen from above, and how far a point is from the nearest change of ground.
struct World {
    std::function<Ground(glm::vec2)> ground;
    std::function<float(glm::vec2)> edgeDistance;
};

// Along z: road, a gap at [20, 23), road, goo at [30, 36), road.
World StraightRoad() {
    const float edges[] = {20, 23, 30, 36};
    return {[](glm::vec2 p) {
                if (p.y >= 20 && p.y < 23) return Ground::None;
                if (p.y >= 30 && p.y < 36) return Ground::Pool;
                return Ground::Road;
            },
            [edges](glm::vec2 p) {
                float nearest = 1e9f;
                for (float e : edges) nearest = std::min(nearest, std::abs(p.y - e));
                return nearest;
            }};
}

// A ring of road around the origin between radius 18 and 22, broken by a gap between two angles: a
// runner on radius 20 looking straight ahead sees its line leave the road.
World RingRoad() {
    constexpr float kGapFrom = 1.0f, kGapTo = 1.3f;
    return {[=](glm::vec2 p) {
                const float r = glm::length(p), angle = std::atan2(p.y, p.x);
                if (angle >= kGapFrom && angle < kGapTo) return Ground::None;
                return r >= 18 && r < 22 ? Ground::Road : Ground::None;
            },
            [=](glm::vec2 p) {
                const float r = glm::length(p), angle = std::atan2(p.y, p.x);
                return std::min({std::abs(r - 18), std::abs(r - 22), std::abs(angle - kGapFrom) * r,
                                 std::abs(angle - kGapTo) * r});
            }};
}

struct Pose {
    glm::vec2 feet, ahead;
};

struct Outcome {
    int looks = 0;
    int cast = 0;          // probes looked at rather than recalled, after the first look
    int wrong = 0;         // recalled ground that differs from the truth away from any edge
    std::size_t most = 0;  // the most seen points kept at once
};

Outcome Play(const World& world, const std::function<Pose(int)>& pose, int looks) {
    GroundMemory memory;
    Outcome run;
    int cast = 0;
    const GroundMemory::Look look = [&](glm::vec2 point) {
        ++cast;
        return world.ground(point);
    };
    for (int i = 0; i < looks; ++i) {
        const Pose at = pose(i);
        memory.Begin(at.feet, at.ahead);
        const int before = cast;
        for (int probe = 0; probe <= kProbes; ++probe) {
            const float distance = kSpacing * static_cast<float>(probe);
            const glm::vec2 point = at.feet + at.ahead * distance;
            const Ground got = memory.At(distance, look);
            if (got != world.ground(point) && world.edgeDistance(point) > GroundMemory::kSlack) ++run.wrong;
        }
        if (i > 0) run.cast += cast - before;
        run.most = std::max(run.most, memory.Kept());
        ++run.looks;
    }
    return run;
}

TEST(GroundMemory, RecallsWhatAFreshProbeWouldSeeAndLooksOnlyAtWhatIsNew) {
    struct Case {
        const char* name;
        World world;
        std::function<Pose(int)> pose;
        int looks;
        double mostCastPerLook;  // on average, after the first look
        std::size_t mostKept;
    };
    constexpr float kStep = 0.3f;  // a full look every other frame at 9 units a second
    const Case cases[] = {
        {"straight", StraightRoad(), [](int i) { return Pose{{0.0f, kStep * i}, {0, 1}}; }, 150, 3.0, 2 * kProbes},
        // Each look turns the line by 0.015 rad: all but its first few units sweep sideways beyond the
        // slack and are looked at again.
        {"ring", RingRoad(),
         [](int i) {
             const float angle = 0.015f * i;
             return Pose{{20 * std::cos(angle), 20 * std::sin(angle)}, {-std::sin(angle), std::cos(angle)}};
         },
         120, 26.0, 6 * kProbes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Play(c.world, c.pose, c.looks);
        EXPECT_EQ(run.wrong, 0);
        EXPECT_LE(run.cast, c.mostCastPerLook * (run.looks - 1));
        // Nothing behind or far off the line piles up.
        EXPECT_LE(run.most, c.mostKept);
    }
}

TEST(GroundMemory, StandingStillLooksOnceAndANewLevelIsSeenAfresh) {
    GroundMemory memory;
    Ground truth = Ground::Road;
    int cast = 0;
    const GroundMemory::Look look = [&](glm::vec2) {
        ++cast;
        return truth;
    };
    const auto lookAll = [&] {
        memory.Begin({0, 0}, {0, 1});
        for (int probe = 0; probe <= kProbes; ++probe) EXPECT_EQ(memory.At(kSpacing * probe, look), truth);
    };
    lookAll();
    EXPECT_EQ(cast, kProbes + 1);
    // A frozen world: the same probes again are recalled and not kept twice.
    for (int i = 0; i < 10; ++i) lookAll();
    EXPECT_EQ(cast, kProbes + 1);
    EXPECT_EQ(memory.Kept(), std::size_t{kProbes + 1});
    // The next level's ground is another.
    memory.Forget();
    truth = Ground::Pool;
    lookAll();
    EXPECT_EQ(cast, 2 * (kProbes + 1));
}

TEST(GroundMemory, AGapBetweenTwoSeenPointsFartherApartThanTheSpanIsLookedAt) {
    // Road seen 1 unit apart with a gap between: the point in the middle is not taken as road.
    GroundMemory memory;
    const auto truth = [](glm::vec2 p) { return p.y > 0.8f && p.y < 1.2f ? Ground::None : Ground::Road; };
    memory.Begin({0, 0}, {0, 1});
    memory.At(0.5f, truth);
    memory.At(1.5f, truth);
    memory.Begin({0, 0}, {0, 1});
    EXPECT_EQ(memory.At(1.0f, truth), Ground::None);
}

}  // namespace
}  // namespace oob
