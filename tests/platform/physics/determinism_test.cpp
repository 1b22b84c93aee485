/*
 * Checks that the physics world repeats itself bit for bit. Scenes are stepped one step at a time
 * and a hash of the poses is taken after each, so runs can be compared over their whole course.
 * Other tests check what the scene hash notices, how far hinges turn and when a joint lets go. The
 * level test goes through the current store and content, which Levels sets and clears, so two of
 * them must not be alive at once.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "app/GameTypes.h"
#include "game/LevelManager.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/store/Store.h"

namespace oob {
namespace {

using namespace oob::test;

// A small ragdoll-like chain thrown at the ground: joints, contacts and an explosion, the parts of
// the world whose results depend most on the history.
void BuildChain(Scene& scene, float push) {
    // The box is 1 tall and centred at -0.5, which puts the top of the ground at y = 0.
    SceneObject& ground = Object(scene, "Ground", {0, -0.5f, 0}, "Surface");
    Box(ground, {20, 1, 20});
    RigidBody* previous = nullptr;
    for (int i = 0; i < 6; ++i) {
        SceneObject& part = Object(scene, "Part " + std::to_string(i), {0.6f * float(i), 2, 0});
        auto& body = Body(part, BodyType::Dynamic, 1 + 0.1f * float(i));
        auto& capsule = part.AddComponent<CapsuleCollider>();
        capsule.radius = 0.15f;
        capsule.height = 0.6f;
        capsule.direction = CapsuleCollider::Axis::X;
        if (previous) {
            // Part 0 has nothing to hang on; parts 1, 3 and 5 get a hinge and parts 2 and 4 a cone
            // twist, so both joint types work in one chain.
            if (i % 2) {
                auto& joint = part.AddComponent<HingeJoint>();
                joint.connectedBody = previous;
                // Half the 0.6 spacing, so the joint sits midway between neighbours: for part 1 at
                // x = 0.6 that is x = 0.3.
                joint.anchor = {-0.3f, 0, 0};
                joint.axis = {0, 0, 1};
            } else {
                auto& joint = part.AddComponent<ConeTwistJoint>();
                joint.connectedBody = previous;
                joint.anchor = {-0.3f, 0, 0};
            }
        }
        previous = &body;
    }
    Steps(scene, 1);
    for (int i = 0; i < 6; ++i) {
        // The centre is halfway along the chain (x runs 0 to 3), below it and to one side in z, so
        // parts are thrown outwards, up and out of the chain's plane.
        scene.FindObject("Part " + std::to_string(i))
            ->GetComponent<RigidBody>()
            ->AddExplosionForce(push, {1.5f, 1.5f, -0.5f}, 3, 1, ForceMode::Impulse);
    }
}

// Moves the scene on by the given steps and keeps one hash for each, so comparing two results also
// catches runs that part and meet again. A second call carries on from where the first stopped.
std::vector<std::uint64_t> Hashes(Scene& scene, int steps) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < steps; ++i) {
        Steps(scene, 1);
        out.push_back(PhysicsWorld::Of(scene).PoseHash());
    }
    return out;
}

TEST(PhysicsDeterminism, TheSameHistoryGivesTheSameBitsAndAnotherDiffers) {
    Scene a, b, c;
    BuildChain(a, 5);
    BuildChain(b, 5);
    // A push only 0.0001 stronger must show in the last hash; otherwise equal hashes for a and b
    // would prove little.
    BuildChain(c, 5.0001f);
    const auto ha = Hashes(a, 150);
    EXPECT_EQ(ha, Hashes(b, 150));
    EXPECT_NE(ha.back(), Hashes(c, 150).back());
    // It moved, and the joints held it together (no part flew off).
    const glm::vec3 first = a.FindObject("Part 0")->WorldPosition();
    const glm::vec3 last = a.FindObject("Part 5")->WorldPosition();
    EXPECT_NE(first, glm::vec3(0, 2, 0));
    // The chain starts 5 * 0.6 = 3 long, so this leaves 0.2 for the joints to give.
    EXPECT_LT(glm::distance(first, last), 3.2f);
    EXPECT_GT(first.y, -0.1f);  // on the ground, not through it
}

// The step hash reads each body as the world holds it: any one of its pose and velocities alone shows.
TEST(PhysicsDeterminism, TheSceneHashSeesEachPartOfABodysMotionAlone) {
    struct Case {
        const char* what;
        void (*change)(RigidBody&);
    };
    const Case cases[] = {
        {"position", [](RigidBody& b) { b.Teleport(b.Position() + glm::vec3(0, 0, 1e-3f), b.Rotation()); }},
        {"rotation", [](RigidBody& b) {
             b.Teleport(b.Position(), b.Rotation() * glm::angleAxis(1e-3f, glm::vec3(0, 1, 0)));
         }},
        {"velocity", [](RigidBody& b) { b.SetVelocity(b.Velocity() + glm::vec3(1e-3f, 0, 0)); }},
        {"angular velocity", [](RigidBody& b) { b.SetAngularVelocity(b.AngularVelocity() + glm::vec3(0, 1e-3f, 0)); }},
        {"leaving the world", [](RigidBody& b) {
             // Sync brings the world up to date without a step; a step would move the ball and
             // change the hash by itself.
             b.Object().SetActive(false);
             PhysicsWorld::Of(b.GetScene()).Sync();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case keeps one change from hiding behind another.
        Scene scene;
        SceneObject& ground = Object(scene, "Ground", {0, -0.5f, 0}, "Surface");
        Box(ground, {20, 1, 20});
        SceneObject& ball = Object(scene, "Ball", {0, 2, 0});
        RigidBody& body = Body(ball, BodyType::Dynamic);
        Sphere(ball, 0.3f);
        Steps(scene, 10);
        const std::uint64_t before = scene.HashState();
        // Hashing must not disturb the state, or the difference expected below would mean nothing.
        EXPECT_EQ(scene.HashState(), before);
        c.change(body);
        EXPECT_NE(scene.HashState(), before);
    }
}

TEST(PhysicsDeterminism, HingeLimitsHoldOnTheirOwnSides) {
    struct Case {
        float lower, upper;
        float spin;     // about +y, the hinge axis
        float reached;  // the farthest angle expected on the spin's side, degrees
    };
    const Case cases[] = {
        {-20, 20, 6, 20}, {-60, 60, 6, 60}, {-60, 60, -6, -60},
        {0, 40, 6, 40},   // turning the positive way (right hand about the axis) meets the upper limit
        {-40, 0, -6, -40},
        {-5, 40, -6, -5}, {0, 40, -1, 0},
        {0, 40, -6, 0},   // starting on the limit it is pushed through: it must bounce back, not pass
    };
    for (const Case& c : cases) {
        Scene scene;
        SceneObject& door = Object(scene, "Door", {0, 0, 0});
        auto& body = Body(door, BodyType::Dynamic);
        // Without gravity the spin set below is what drives the door.
        body.useGravity = false;
        Box(door, {1, 2, 0.1f});
        auto& hinge = door.AddComponent<HingeJoint>();
        // The left edge of the door, which is 1 wide.
        hinge.anchor = {-0.5f, 0, 0};
        hinge.axis = {0, 1, 0};
        hinge.lowerLimit = c.lower;
        hinge.upperLimit = c.upper;
        Steps(scene, 1);
        body.SetAngularVelocity({0, c.spin, 0});
        float low = 0, high = 0;
        for (int i = 0; i < 60; ++i) {
            Steps(scene, 1);
            const glm::quat q = door.WorldRotation();
            // For a turn about y, q.y is sin(angle / 2) and q.w is cos(angle / 2), so this gives a
            // signed angle: 0.342 and 0.940 make 40 degrees.
            const float angle = glm::degrees(2 * std::atan2(q.y, q.w));
            low = std::min(low, angle);
            high = std::max(high, angle);
            // The hinge line stays where it was.
            EXPECT_NEAR(glm::length(door.TransformPoint({-0.5f, 0, 0}) - glm::vec3(-0.5f, 0, 0)), 0, 0.02f);
        }
        const std::string name = std::to_string(c.lower) + ".." + std::to_string(c.upper) + " spin " + std::to_string(c.spin);
        // Both sides are checked whatever the spin, so a door that bounces off one limit may not
        // break through the other. Limits 0 and 40 allow -3 to 43.
        EXPECT_GT(low, c.lower - 3) << name;
        EXPECT_LT(high, c.upper + 3) << name;
        EXPECT_NEAR(c.spin > 0 ? high : low, c.reached, 3) << name;
    }
}

TEST(PhysicsDeterminism, AJointLetsGoWhenItsConnectedBodyIsDestroyed) {
    Scene scene;
    SceneObject& anchor = Object(scene, "Anchor", {0, 5, 0});
    auto& anchorBody = Body(anchor, BodyType::Kinematic);
    Box(anchor, {0.2f, 0.2f, 0.2f});
    SceneObject& weight = Object(scene, "Weight", {0, 4, 0});
    Body(weight, BodyType::Dynamic);
    Sphere(weight, 0.2f);
    auto& joint = weight.AddComponent<ConeTwistJoint>();
    joint.connectedBody = &anchorBody;
    // One above the weight at y = 4, which is the centre of the anchor at y = 5.
    joint.anchor = {0, 1, 0};
    joint.axis = {0, 1, 0};
    Steps(scene, 30);
    EXPECT_TRUE(joint.IsInWorld());
    EXPECT_NEAR(weight.WorldPosition().y, 4, 0.05f);  // hangs
    anchor.DestroyImmediate();
    Steps(scene, 30);
    EXPECT_FALSE(joint.IsInWorld());
    EXPECT_LT(weight.WorldPosition().y, 3);  // falls, not pinned to where the anchor was
}

// The level manager over the fixture of two physics levels, with an in-memory store.
struct Levels {
    std::unique_ptr<Store> store = Store::OpenInMemory();
    // Content is built with this registry, so it is declared first and destroyed after it.
    TypeRegistry registry;
    std::unique_ptr<Content> content;
    std::unique_ptr<Scene> scene;

    explicit Levels(int passed) {
        Store::SetCurrent(store.get());
        // Must be stored before the scene loads, since it decides the level that gets built: 0
        // gives index 0, 1 gives index 1.
        store->SetInt("CurrentLevelCount", passed);
        RegisterGameTypes(registry);
        content = std::make_unique<Content>(OOBLECK_TEST_FIXTURES "/physics", registry);
        Content::SetCurrent(content.get());
        scene = std::make_unique<Scene>(1);
        const ContentErrors errors = content->LoadScene("scenes/two_levels.json", *scene);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
    }
    ~Levels() {
        // The scene goes while the store and content are still current; those pointers are then
        // cleared before the members they point to are destroyed.
        scene.reset();
        Content::SetCurrent(nullptr);
        Store::SetCurrent(nullptr);
    }
    std::vector<std::uint64_t> Play(int steps) { return Hashes(*scene, steps); }
};

TEST(PhysicsDeterminism, ALevelPlaysTheSameAfterAnotherAsWhenBuiltFirst) {
    std::vector<std::uint64_t> fresh;
    {
        // Scoped so that it is gone before the next Levels is made: its destructor would otherwise
        // clear the current store and content under the other one.
        Levels direct(1);
        ASSERT_EQ(LevelManager::Default().CurrentLevelIndex, 1);
        fresh = direct.Play(200);
    }
    Levels after(0);
    ASSERT_EQ(LevelManager::Default().CurrentLevelIndex, 0);
    after.Play(150);  // the crates pile up
    LevelManager::Default().NextLevel();
    ASSERT_EQ(LevelManager::Default().CurrentLevelIndex, 1);
    // Compares all 200 steps, so anything left over from the first level's pile that touched the
    // motion would show.
    EXPECT_EQ(after.Play(200), fresh);
    // And again, replayed in the same scene.
    LevelManager::Default().RestartLevel();
    EXPECT_EQ(after.Play(200), fresh);
}

}  // namespace
}  // namespace oob
