/*
 * Checks that each collider type has the size, centre and scale it was given, by dropping a ray on
 * it and comparing the height where it lands. Every case gets a fresh Scene, sets the scale, lets
 * its build function add the collider and then asks TopAt for the height, where an empty result
 * means the ray met nothing. A second test lets a convex hull fall onto a mesh floor and checks
 * its contacts and resting height.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "platform/physics/ConvexHullCollider.h"
#include "platform/physics/MeshCollider.h"

namespace oob {
namespace {

using namespace oob::test;

// Where a ray straight down from y = 10 first meets the shape, or nothing.
std::optional<float> TopAt(PhysicsWorld& world, float x, float z = 0) {
    // The ray runs from y = 10 down to -10, so shapes must lie within that span to be found.
    const auto hit = world.Raycast({x, 10, z}, {0, -1, 0}, 20);
    if (!hit) return std::nullopt;
    return hit->point.y;
}

TEST(PhysicsShapes, SizesCentresAndScalesAreThoseAuthored) {
    struct Case {
        const char* name;
        void (*build)(SceneObject&);
        glm::vec3 scale;
        float x;                    // where the ray comes down
        std::optional<float> top;   // expected height met there
    };
    // The box is 2 wide and ends at x = 1, so 0.9 hits and 1.1 misses. Scaled by (2, 3, 1) it ends
    // at x = 2 and its top rises from 0.5 to 1.5.
    const Case cases[] = {
        {"box", [](SceneObject& o) { Box(o, {2, 1, 2}); }, {1, 1, 1}, 0.9f, 0.5f},
        {"box beside", [](SceneObject& o) { Box(o, {2, 1, 2}); }, {1, 1, 1}, 1.1f, std::nullopt},
        {"box scaled", [](SceneObject& o) { Box(o, {2, 1, 2}); }, {2, 3, 1}, 1.9f, 1.5f},
        {"box centred", [](SceneObject& o) { Box(o, {2, 1, 2}).center = {0, 2, 0}; }, {1, 1, 1}, 0, 2.5f},
        {"sphere", [](SceneObject& o) { Sphere(o, 1); }, {1, 1, 1}, 0, 1.0f},
        {"sphere takes the largest scale", [](SceneObject& o) { Sphere(o, 1); }, {1, 3, 1}, 0, 3.0f},
        {"capsule along x, at its end cap", [](SceneObject& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.radius = 0.5f;
             // The height includes both caps: the cap's centre is at 1.5 - 0.5 = 1, and a ray at
             // 1.4 is 0.4 from it, giving a height of sqrt(0.25 - 0.16) = 0.3.
             c.height = 3;
             c.direction = CapsuleCollider::Axis::X;
         }, {1, 1, 1}, 1.4f, std::sqrt(0.25f - 0.16f)},
        {"capsule along x, past its tip", [](SceneObject& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.radius = 0.5f;
             // The tip is at 1.5. If the height left out the caps it would be at 2, and this ray
             // would hit.
             c.height = 3;
             c.direction = CapsuleCollider::Axis::X;
         }, {1, 1, 1}, 1.6f, std::nullopt},
        {"capsule upright", [](SceneObject& o) { o.AddComponent<CapsuleCollider>(); }, {1, 1, 1}, 0, 1.0f},
        {"convex hull", [](SceneObject& o) {
             // A pyramid with its apex at y = 2: halfway out along the slope, at x = 0.5, the face
             // is 1 high.
             o.AddComponent<ConvexHullCollider>().points = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 2, 0}};
         }, {1, 1, 1}, 0.5f, 1.0f},
        {"convex hull of too few points", [](SceneObject& o) {
             // Three points enclose no volume, so there must be nothing to hit.
             o.AddComponent<ConvexHullCollider>().points = {{-1, 0, -1}, {1, 0, -1}, {0, 2, 0}};
         }, {1, 1, 1}, 0, std::nullopt},
        {"mesh", [](SceneObject& o) {
             auto& m = o.AddComponent<MeshCollider>();
             m.vertices = {{-1, 0.25f, -1}, {1, 0.25f, -1}, {1, 0.25f, 1}, {-1, 0.25f, 1}};
             // Both triangles are wound to face up, towards the ray, and share the diagonal from
             // vertex 0 to vertex 2.
             m.triangles = {0, 2, 1, 0, 3, 2};
         }, {1, 1, 1}, 0.5f, 0.25f},
        {"mesh with an index past its vertices", [](SceneObject& o) {
             auto& m = o.AddComponent<MeshCollider>();
             m.vertices = {{-1, 0.25f, -1}, {1, 0.25f, -1}, {1, 0.25f, 1}};
             // Index 3 does not exist here. The ray at x = -0.5 comes down where the second
             // triangle would lie, so the valid first one plays no part in the result.
             m.triangles = {0, 2, 1, 0, 3, 2};
         }, {1, 1, 1}, -0.5f, std::nullopt},
    };
    for (const Case& c : cases) {
        Scene scene;
        SceneObject& object = Object(scene, "Shape", {0, 0, 0});
        object.SetLocalScale(c.scale);
        c.build(object);
        const auto top = TopAt(PhysicsWorld::Of(scene), c.x);
        // Stops the test on a mismatch, so the expected height is read below only when there is
        // one.
        ASSERT_EQ(top.has_value(), c.top.has_value()) << c.name;
        // A hull is rounded by its 1 cm margin, which a sloping face shows taller.
        const float tolerance = std::string(c.name) == "convex hull" ? 0.04f : 0.02f;
        if (top) {
            EXPECT_NEAR(*top, *c.top, tolerance) << c.name;
        }
    }
}

TEST(PhysicsShapes, AHullFallsOntoAMeshFloorAndRests) {
    Scene scene;
    SceneObject& floor = Object(scene, "Floor", {0, 0, 0}, "Surface");
    auto& mesh = floor.AddComponent<MeshCollider>();
    mesh.SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    SceneObject& shard = Object(scene, "Shard", {0, 2, 0});
    Body(shard, BodyType::Dynamic);
    shard.AddComponent<ConvexHullCollider>().SetPoints(
        {{-0.3f, -0.2f, -0.3f}, {0.3f, -0.2f, -0.3f}, {0.3f, -0.2f, 0.3f}, {-0.3f, -0.2f, 0.3f}, {0, 0.3f, 0}});
    // Added before the first step so that it sees the landing.
    auto& log = shard.AddComponent<ContactLog>();
    Steps(scene, 150);
    // Exactly one entry: the contact begins once and never ends, though the floor is made of two
    // triangles.
    EXPECT_EQ(log.own, (std::vector<std::string>{"begin Floor"}));
    // The hull's base is 0.2 below its origin, so at rest on y = 0 the origin is at 0.2.
    EXPECT_NEAR(shard.WorldPosition().y, 0.2f, 0.03f);
}

}  // namespace
}  // namespace oob
