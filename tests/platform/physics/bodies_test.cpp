#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace oob {
namespace {

using namespace oob::test;

TEST(PhysicsBodies, ExplosionPushesAwayFromTheLoweredCentreAndFadesWithDistance) {
    struct Case {
        const char* name;
        glm::vec3 centre;
        float radius, upwards;
        glm::vec3 direction;  // expected, before normalising; zero: no push
        float magnitude;      // expected speed change of the 1 kg body
    };
    // The body is a unit box at the origin: its bounds reach 0.5 (plus Bullet's small margin).
    const Case cases[] = {
        {"from the side", {-1, 0, 0}, 0, 0, {1, 0, 0}, 10},
        {"from the side, lifted", {-1, 0, 0}, 0, 1, {1, 1, 0}, 10},
        {"from below", {0, -2, 0}, 0, 0, {0, 1, 0}, 10},
        {"half the radius away", {-1, 0, 0}, 1, 0, {1, 0, 0}, 5},
        {"beyond the radius", {-3, 0, 0}, 1, 0, {0, 0, 0}, 0},
        {"inside the bounds", {0.2f, 0, 0}, 1, 0, {-1, 0, 0}, 10},
        {"at the origin", {0, 0, 0}, 1, 0, {0, 1, 0}, 10},
    };
    for (const Case& c : cases) {
        Scene scene;
        SceneObject& object = Object(scene, "Box", {0, 0, 0});
        auto& body = Body(object, BodyType::Dynamic);
        body.useGravity = false;
        Box(object, {1, 1, 1});
        Steps(scene, 1);
        body.AddExplosionForce(10, c.centre, c.radius, c.upwards, ForceMode::Impulse);
        const glm::vec3 v = body.Velocity();
        if (c.magnitude == 0) {
            EXPECT_EQ(v, glm::vec3(0)) << c.name;
            continue;
        }
        EXPECT_NEAR(glm::length(v), c.magnitude, 0.25f) << c.name;
        const glm::vec3 expected = glm::normalize(c.direction);
        EXPECT_GT(glm::dot(glm::normalize(v), expected), 0.9999f) << c.name;
    }
}

TEST(PhysicsBodies, ForceModesScaleByMassOrNot) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // of a 4 kg body after one step, pushed with 8
    };
    const Case cases[] = {
        {ForceMode::Force, 8.0f / 4 * 0.02f},
        {ForceMode::Acceleration, 8.0f * 0.02f},
        {ForceMode::Impulse, 8.0f / 4},
        {ForceMode::VelocityChange, 8.0f},
    };
    for (const Case& c : cases) {
        Scene scene;
        SceneObject& object = Object(scene, "Box", {0, 0, 0});
        auto& body = Body(object, BodyType::Dynamic, 4);
        body.useGravity = false;
        body.angularDamping = 0;
        Box(object, {1, 1, 1});
        Steps(scene, 1);
        body.AddForce({8, 0, 0}, c.mode);
        Steps(scene, 1);
        EXPECT_NEAR(body.Velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST(PhysicsBodies, FrozenAxesStayStill) {
    Scene scene;
    SceneObject& object = Object(scene, "Box", {0, 5, 0});
    auto& body = Body(object, BodyType::Dynamic);
    body.freezePositionY = true;
    body.freezeRotationX = body.freezeRotationY = body.freezeRotationZ = true;
    Box(object, {1, 1, 1});
    Steps(scene, 1);
    body.AddForce({1, 1, 1}, ForceMode::VelocityChange);
    body.AddTorque({3, 3, 3}, ForceMode::VelocityChange);
    Steps(scene, 10);
    EXPECT_FLOAT_EQ(object.WorldPosition().y, 5);  // no fall, no push
    EXPECT_NEAR(object.WorldPosition().x, 0.2f, 1e-3f);
    EXPECT_EQ(body.AngularVelocity(), glm::vec3(0));
}

TEST(PhysicsBodies, KinematicAndDynamicSwitchAtRunTime) {
    Scene scene;
    SceneObject& ground = Object(scene, "Ground", {0, -0.5f, 0}, "Surface");
    Box(ground, {10, 1, 10});
    SceneObject& object = Object(scene, "Part", {0, 3, 0});
    auto& body = Body(object, BodyType::Kinematic);
    Sphere(object, 0.25f);
    Steps(scene, 20);
    EXPECT_FLOAT_EQ(object.WorldPosition().y, 3);  // kinematic: gravity does not move it
    // Code moves a kinematic body; the world follows at the next step.
    object.SetLocalPosition({1, 3, 0});
    Steps(scene, 1);
    EXPECT_FLOAT_EQ(body.Position().x, 1);
    EXPECT_NEAR(body.Velocity().x, 50, 1e-3f);  // one unit in one step

    // Placed by code and let go in the same step, as the ragdoll does: it starts from the new place.
    object.SetLocalPosition({-2, 3, 0});
    body.SetKinematic(false);
    body.SetVelocity({0, 0, 0});
    EXPECT_FLOAT_EQ(body.Position().x, -2);
    Steps(scene, 10);
    EXPECT_FLOAT_EQ(object.WorldPosition().x, -2);
    EXPECT_LT(object.WorldPosition().y, 2.9f);  // now it falls
    EXPECT_LT(body.Velocity().y, -1);
    body.SetKinematic(true);
    const glm::vec3 held = object.WorldPosition();
    Steps(scene, 10);
    EXPECT_EQ(object.WorldPosition(), held);
    EXPECT_EQ(body.Velocity(), glm::vec3(0));
}

}  // namespace
}  // namespace oob
