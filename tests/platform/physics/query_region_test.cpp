/*
 * Casts the same rays and spheres through a QueryRegion, built over one box of the world, and
 * through the PhysicsWorld itself, and requires identical answers. Each test builds a Road, whose
 * constructor has already stepped and moved everything, and only then creates the region, so both
 * sides look at the same poses. Describe turns a hit or a miss into text that one assertion can
 * compare, and exact field comparisons follow in the first two tests. Those two also count hits,
 * so that a run in which both sides miss everything cannot pass. The last test sends a ray out of
 * the region's box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestScene.h"
#include "platform/physics/QueryRegion.h"

namespace oob {
namespace {

using namespace oob::test;

// A stretch of road as the autoplayer looks at it: abutting "Surface" slabs (a probe on a seam meets
// two at the same distance), a gap, goo as a trigger, a kinematic barrier that has moved, a box falling
// through the air (its pose runs ahead of its broadphase box after a step) and clutter far off.
struct Road {
    Scene scene;
    Road() {
        // Slabs are 2 long and centred at z = 1 + 2i, so they cover 0..6 and 8..12 with their tops
        // at y = 0. Leaving out i = 3 opens the gap at 6..8.
        for (int i = 0; i < 6; ++i) {
            if (i == 3) continue;
            Box(Object(scene, "Slab" + std::to_string(i), {0, -0.5f, 1.0f + 2.0f * float(i)}, "Surface"), {4, 1, 2});
        }
        // The goo fills the gap at the slabs' height. A probe there stops at y = 0 when triggers
        // count and falls through when they are ignored.
        Box(Object(scene, "Goo", {0, -0.5f, 7}), {4, 1, 2}, true);
        SceneObject& barrier = Object(scene, "Barrier", {0, 1, 9});
        Body(barrier, BodyType::Kinematic);
        Box(barrier, {3, 0.4f, 0.4f});
        SceneObject& falling = Object(scene, "Falling", {0.5f, 3, 4});
        Body(falling, BodyType::Dynamic);
        Box(falling, {0.5f, 0.5f, 0.5f});
        // These stand at x 40 and beyond, outside the regions' limit of x = 4. They raise the
        // world's object count without becoming candidates.
        for (int i = 0; i < 20; ++i)
            Box(Object(scene, "Far" + std::to_string(i), {40.0f + float(i), 0, 40}, "Surface"), {1, 1, 1});
        Steps(scene, 1);
        barrier.SetLocalPosition({0.3f, 1, 9.5f});
        Steps(scene, 12);
    }
    PhysicsWorld& World() { return PhysicsWorld::Of(scene); }
};

// The distance is printed with six decimals, so equal texts do not yet mean equal bits.
std::string Describe(const std::optional<RaycastHit>& hit) {
    if (!hit) return "nothing";
    return hit->collider->Object().Name() + " at " + std::to_string(hit->distance);
}

TEST(QueryRegion, EveryRayInTheBoxGetsTheWorldsAnswerBitForBit) {
    Road road;
    PhysicsWorld& world = road.World();
    // The box must hold every ray below from end to end: the probes run from y = 3 to -3, the
    // looks ahead from z = 0 to 15, and the slanted ray ends near (0.93, 1.04, 14.6).
    const QueryRegion region(world, {-4, -4, -1}, {4, 4, 16});
    EXPECT_LT(region.CandidateCount(), std::size_t(world.CollisionObjectCount())) << "the far clutter is left out";

    struct Ray {
        glm::vec3 origin, direction;
        float length;
    };
    // Steps of 0.25 are exact in a float, so probes land right on the seams at z = 2, 4 and 10.
    std::vector<Ray> rays;
    // Ground probes every 0.25 along the road, seams included, and across it.
    for (float z = 0; z <= 14; z += 0.25f)
        for (float x : {-1.0f, 0.0f, 0.5f, 1.5f}) rays.push_back({{x, 3, z}, {0, -1, 0}, 6});
    // Looks ahead at several heights and sides, and a slanted one.
    for (float y : {0.2f, 0.9f, 1.0f, 2.1f})
        for (float x : {-1.5f, 0.0f, 0.5f, 1.4f}) rays.push_back({{x, y, 0}, {0, 0, 1}, 15});
    rays.push_back({{-2, 2.5f, 0}, {0.2f, -0.1f, 1}, 15});
    struct Filter {
        LayerMask mask;
        QueryTriggers triggers;
    };
    // The "Default" mask leaves the goo, the barrier and the falling box; the "Surface" mask
    // leaves the slabs.
    const Filter filters[] = {{kAllLayers, QueryTriggers::Collide},
                              {kAllLayers, QueryTriggers::Ignore},
                              {world.Mask({"Surface"}), QueryTriggers::Ignore},
                              {world.Mask({"Default"}), QueryTriggers::Collide}};
    int hits = 0;
    for (const Ray& ray : rays) {
        for (const Filter& filter : filters) {
            const auto expected = world.Raycast(ray.origin, ray.direction, ray.length, filter.mask, filter.triggers);
            const auto actual = region.Raycast(ray.origin, ray.direction, ray.length, filter.mask, filter.triggers);
            const std::string where = "from (" + std::to_string(ray.origin.x) + ", " + std::to_string(ray.origin.y) +
                                      ", " + std::to_string(ray.origin.z) + ")";
            // An ASSERT, because a region that missed where the world hit would otherwise be
            // dereferenced below.
            ASSERT_EQ(Describe(actual), Describe(expected)) << where;
            if (!expected) continue;
            ++hits;
            // On a seam two slabs are equally far, so this also requires both sides to settle the
            // tie the same way.
            EXPECT_EQ(actual->collider, expected->collider) << where;
            EXPECT_EQ(actual->body, expected->body) << where;
            EXPECT_EQ(actual->distance, expected->distance) << where;
            EXPECT_EQ(actual->point, expected->point) << where;
            EXPECT_EQ(actual->normal, expected->normal) << where;
        }
    }
    // 228 probes and 17 looks ahead under 4 filters make 980 casts.
    EXPECT_GT(hits, 500) << "the rays are meant to meet the road, the goo, the barrier and the falling box";
}

TEST(QueryRegion, EverySphereCastInTheBoxGetsTheWorldsAnswerBitForBit) {
    Road road;
    PhysicsWorld& world = road.World();
    // Room is needed for the ball and not just its centre: radius 1.2 reaches from z = -1.2 to
    // 13.2 over a cast of 12.
    const QueryRegion region(world, {-4, -4, -3}, {4, 4, 18});
    int hits = 0;
    // Some balls start sunk in the first slab: at y = 0.3 with radius 0.6 the lowest point is at
    // -0.3. The region must treat such a starting overlap as the world does.
    for (float x : {-1.0f, 0.0f, 0.6f})
        for (float y : {0.3f, 1.1f, 1.8f})
            for (float radius : {0.2f, 0.6f, 1.2f})
                for (const LayerMask mask : {kAllLayers, world.Mask({"Default"})}) {
                    const glm::vec3 origin(x, y, 0), ahead(0, 0, 1);
                    const auto expected = world.SphereCast(origin, radius, ahead, 12, mask, QueryTriggers::Ignore);
                    const auto actual = region.SphereCast(origin, radius, ahead, 12, mask, QueryTriggers::Ignore);
                    const std::string where = "from (" + std::to_string(x) + ", " + std::to_string(y) +
                                              "), radius " + std::to_string(radius);
                    ASSERT_EQ(Describe(actual), Describe(expected)) << where;
                    if (!expected) continue;
                    ++hits;
                    EXPECT_EQ(actual->distance, expected->distance) << where;
                    EXPECT_EQ(actual->point, expected->point) << where;
                    EXPECT_EQ(actual->normal, expected->normal) << where;
                }
    EXPECT_GT(hits, 20) << "the balls are meant to meet the barrier, the falling box and the road";
}

TEST(QueryRegion, ARayThatLeavesTheBoxIsCastInTheWholeWorld) {
    Road road;
    PhysicsWorld& world = road.World();
    const QueryRegion region(world, {-4, -4, -1}, {4, 4, 16});
    // Out to the clutter at x 40..60, z 40.
    const glm::vec3 origin(0, 0, 0), direction = glm::normalize(glm::vec3(45, 0, 40));
    const auto hit = region.Raycast(origin, direction, 100, world.Mask({"Surface"}), QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    // At the clutter's near face, z = 39.5, the ray is at x of about 44.4, close to where two
    // boxes meet. Only the prefix is checked here; the comparison with the world settles which box
    // it is.
    EXPECT_EQ(hit->collider->Object().Name().substr(0, 3), "Far");
    EXPECT_EQ(Describe(hit), Describe(world.Raycast(origin, direction, 100, world.Mask({"Surface"}),
                                                     QueryTriggers::Ignore)));
}

}  // namespace
}  // namespace oob
