#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace oob {
namespace {

using namespace oob::test;

// Down the y axis from y = 10: a trigger at 6..8 on "Default", a "Player" box at 3..5 and the
// "Surface" floor at -1..1, so each mask and trigger choice stops the ray somewhere else.
struct Stack {
    Scene scene;
    SceneObject& zone = Object(scene, "Zone", {0, 7, 0});
    SceneObject& player = Object(scene, "Player", {0, 4, 0}, "Player");
    SceneObject& floor = Object(scene, "Floor", {0, 0, 0}, "Surface");
    Stack() {
        Box(zone, {2, 2, 2}, true);
        Body(player, BodyType::Kinematic);
        Box(player, {2, 2, 2});
        Box(floor, {10, 2, 10});
    }
    PhysicsWorld& World() { return PhysicsWorld::Of(scene); }
};

TEST(PhysicsQueries, RaysStopAtTheFirstColliderTheMaskAndTriggerChoiceAllow) {
    Stack s;
    PhysicsWorld& world = s.World();
    struct Case {
        const char* name;
        LayerMask mask;
        QueryTriggers triggers;
        const char* hit;
        float distance;
    };
    const Case cases[] = {
        {"everything", kAllLayers, QueryTriggers::Collide, "Zone", 2},
        {"project setting: no triggers", kAllLayers, QueryTriggers::UseSettings, "Player", 5},
        {"all but the player", world.AllExcept({"Player"}), QueryTriggers::Ignore, "Floor", 9},
        {"surface only, triggers asked for", world.Mask({"Surface"}), QueryTriggers::Collide, "Floor", 9},
        {"a layer nothing is on", world.Mask({"Ragdoll"}), QueryTriggers::Collide, nullptr, 0},
        {"no such layer", world.Mask({"Nonsense"}), QueryTriggers::Collide, nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto hit = world.Raycast({0, 10, 0}, {0, -1, 0}, 100, c.mask, c.triggers);
        if (!c.hit) {
            EXPECT_FALSE(hit) << c.name;
            continue;
        }
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->collider->Object().Name(), c.hit) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.name;
        EXPECT_NEAR(hit->point.y, 10 - c.distance, 1e-3f) << c.name;
        EXPECT_NEAR(hit->normal.y, 1, 1e-4f) << c.name;
    }
}

TEST(PhysicsQueries, TheProjectSettingDecidesWhetherRaysHitTriggers) {
    PhysicsSettings settings;
    settings.queriesHitTriggers = true;
    PhysicsSettings::SetProject(std::make_shared<PhysicsSettings>(settings));
    Stack s;
    const auto hit = s.World().Raycast({0, 10, 0}, {0, -1, 0}, 100);
    PhysicsSettings::SetProject(nullptr);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Object().Name(), "Zone");
}

TEST(PhysicsQueries, LengthDirectionAndPartsOfABody) {
    Stack s;
    PhysicsWorld& world = s.World();
    const LayerMask surface = world.Mask({"Surface"});
    // The surface test's shape: 2 units above, 2.05 long.
    EXPECT_TRUE(world.Raycast({0, 3, 0}, {0, -1, 0}, 2.05f, surface));
    EXPECT_FALSE(world.Raycast({0, 3.1f, 0}, {0, -1, 0}, 2.05f, surface));
    EXPECT_FALSE(world.Raycast({0, 3, 0}, {0, 0, 0}, 5, surface));
    EXPECT_FALSE(world.Raycast({0, 3, 0}, {0, -1, 0}, 0, surface));
    // Direction need not be unit length.
    const auto scaled = world.Raycast({0, 3, 0}, {0, -7, 0}, 5, surface);
    ASSERT_TRUE(scaled);
    EXPECT_NEAR(scaled->distance, 2, 1e-3f);

    // A ray names the very collider of a body it hits, and the body.
    SceneObject& root = Object(s.scene, "Root", {20, 0, 0});
    auto& body = Body(root, BodyType::Kinematic);
    SceneObject& left = Object(s.scene, "Left", {-1, 0, 0}, "Default", &root);
    Box(left, {1, 1, 1});
    SceneObject& right = Object(s.scene, "Right", {1, 0, 0}, "Default", &root);
    Box(right, {1, 1, 1});
    for (float x : {19.0f, 21.0f}) {
        const auto hit = world.Raycast({x, 5, 0}, {0, -1, 0}, 10);
        ASSERT_TRUE(hit) << x;
        EXPECT_EQ(hit->collider->Object().Name(), x < 20 ? "Left" : "Right");
        EXPECT_EQ(hit->body, &body);
    }
}

TEST(PhysicsQueries, SphereCastsFindWhatARayMisses) {
    Stack s;
    PhysicsWorld& world = s.World();
    SceneObject& post = Object(s.scene, "Post", {0.4f, 2, 10}, "Surface");
    Box(post, {0.2f, 1, 0.2f});
    // Ahead along +z at y 2: a ray passes beside the post, a sphere of radius 0.5 does not.
    EXPECT_FALSE(world.Raycast({0, 2, 0}, {0, 0, 1}, 15));
    const auto hit = world.SphereCast({0, 2, 0}, 0.5f, {0, 0, 1}, 15);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Object().Name(), "Post");
    EXPECT_GT(hit->distance, 9);
    EXPECT_LT(hit->distance, 10);
    // What it overlaps where it starts is not in its way: from inside the post, moving off.
    EXPECT_FALSE(world.SphereCast({0.4f, 2, 10}, 0.5f, {1, 0, 0}, 5, world.Mask({"Surface"})));
}

}  // namespace
}  // namespace oob
