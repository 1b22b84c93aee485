// The physics costs a level pays every fixed step: the player's ray tests, a step with the ragdoll
// thrown about, and a step with only the kinematic player capsule running over the road.
#include <benchmark/benchmark.h>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace oob {
namespace {

// A road of 40 segments with gaps, a pool trigger every fourth and coin triggers along it.
void BuildRoad(Scene& scene) {
    // Segments are 5 long and placed 6 apart, which leaves gaps of 1: segment 0 ends at z = 2.5
    // and segment 1 starts at 3.5. Each box is 1 high and centred at y = -0.5, so the road's top
    // is at y = 0.
    for (int i = 0; i < 40; ++i) {
        SceneObject& segment = scene.CreateObject("Road");
        segment.SetLayer("Surface");
        segment.SetLocalPosition({0, -0.5f, 6.0f * float(i)});
        segment.AddComponent<BoxCollider>().size = {4, 1, 5};
        // The pool fills the gap after its segment: for i = 3 its centre is z = 21 and it spans
        // 20.5 to 21.5. It gets no layer of its own, so a mask of Surface alone leaves it out.
        if (i % 4 == 3) {
            SceneObject& pool = scene.CreateObject("Pool");
            pool.SetLocalPosition({0, -1, 6.0f * float(i) + 3});
            auto& box = pool.AddComponent<BoxCollider>();
            box.size = {4, 2, 1};
            box.isTrigger = true;
        }
        SceneObject& coin = scene.CreateObject("Coin");
        coin.SetLocalPosition({0, 0.8f, 6.0f * float(i) + 1});
        auto& sphere = coin.AddComponent<SphereCollider>();
        sphere.radius = 0.3f;
        sphere.isTrigger = true;
    }
}

// The capsule is 1.8 high and centred 0.9 above the object's origin, so its lowest point is at the
// origin and an object at y = 0 stands on the road. The body is kinematic: the step benchmark
// moves it by setting the object's position.
SceneObject& BuildPlayer(Scene& scene) {
    SceneObject& body = scene.CreateObject("Body");
    body.SetLayer("Player");
    body.SetLocalPosition({0, 0, 0});
    body.AddComponent<RigidBody>().bodyType = BodyType::Kinematic;
    auto& capsule = body.AddComponent<CapsuleCollider>();
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    capsule.center = {0, 0.9f, 0};
    return body;
}

// Ten capsules as a figure: hips, spine, head, two arms of two, two legs of two... in a chain tree.
std::vector<RigidBody*> BuildRagdoll(Scene& scene, glm::vec3 at) {
    struct Bone {
        // Index of the parent in the bones table, or -1 for the root. A parent must come before
        // its children, because the loop looks up its object and body while building the child.
        int parent;
        glm::vec3 offset;
        bool hinge;
    };
    const Bone bones[10] = {{-1, {0, 1.0f, 0}, false},  {0, {0, 0.3f, 0}, false},   {1, {0, 0.35f, 0}, false},
                            {1, {-0.3f, 0.2f, 0}, false}, {3, {-0.3f, 0, 0}, true},  {1, {0.3f, 0.2f, 0}, false},
                            {5, {0.3f, 0, 0}, true},      {0, {-0.15f, -0.4f, 0}, false}, {7, {0, -0.4f, 0}, true},
                            {0, {0.15f, -0.4f, 0}, false}};
    std::vector<SceneObject*> objects;
    std::vector<RigidBody*> bodies;
    for (const Bone& bone : bones) {
        SceneObject& object = scene.CreateObject("Bone");
        object.SetLayer("Ragdoll");
        // Bones are separate objects in the scene, not children of each other, so the parent's
        // world position is added by hand. With the figure at {0, 0.5, 12}, the root lands at y =
        // 1.5 and the next bone at 1.8.
        const glm::vec3 base = bone.parent < 0 ? at : objects[std::size_t(bone.parent)]->WorldPosition();
        object.SetLocalPosition(base + bone.offset);
        auto& body = object.AddComponent<RigidBody>();
        body.mass = 2;
        auto& capsule = object.AddComponent<CapsuleCollider>();
        capsule.radius = 0.08f;
        capsule.height = 0.35f;
        if (bone.parent >= 0) {
            // The casts give both branches the type Joint&, so the shared fields below can be set
            // in one place.
            Joint& joint = bone.hinge ? static_cast<Joint&>(object.AddComponent<HingeJoint>())
                                      : static_cast<Joint&>(object.AddComponent<ConeTwistJoint>());
            joint.connectedBody = bodies[std::size_t(bone.parent)];
            // The anchor is relative to this bone, halfway back to its parent: an offset of {0,
            // -0.4, 0} gives {0, 0.2, 0}.
            joint.anchor = -bone.offset * 0.5f;
            // A hinge turns about z, and a cone-twist joint takes the direction from the parent as
            // its axis. That offset must not be zero, or normalize divides by zero.
            joint.axis = bone.hinge ? glm::vec3(0, 0, 1) : glm::normalize(bone.offset);
        }
        // Both lists grow in table order, which keeps the parent indices valid for them.
        objects.push_back(&object);
        bodies.push_back(&body);
    }
    return bodies;
}

void BM_RayTestDownOntoTheRoad(benchmark::State& state) {
    Scene scene;
    BuildRoad(scene);
    BuildPlayer(scene);
    scene.Frame(0.02);
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    const LayerMask surface = world.Mask({"Surface"});
    float z = 0;
    for (auto _ : state) {
        // The start moves 0.37 along the road for each ray and returns to 0 past 230, short of the
        // last segment's end at 236.5. The rays therefore meet both segments and gaps.
        z = z > 230 ? 0 : z + 0.37f;
        // From y = 2 a ray of 2.05 reaches y = -0.05, just below the road's top, so it can hit a
        // segment but finds no Surface collider over a gap.
        benchmark::DoNotOptimize(world.Raycast({0, 2, z}, {0, -1, 0}, 2.05f, surface));
    }
}
BENCHMARK(BM_RayTestDownOntoTheRoad);

void BM_RayTestPointerMarker(benchmark::State& state) {
    Scene scene;
    BuildRoad(scene);
    BuildPlayer(scene);
    scene.Frame(0.02);
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    // Coins and pools are not on the Player layer, so this mask does not exclude them as the
    // Surface mask does.
    const LayerMask notPlayer = world.AllExcept({"Player"});
    float z = 0;
    for (auto _ : state) {
        z = z > 230 ? 0 : z + 0.37f;
        benchmark::DoNotOptimize(world.Raycast({0, 2, z}, {0, -1, 0}, 1000, notPlayer));
    }
}
BENCHMARK(BM_RayTestPointerMarker);

void BM_StepKinematicCapsuleOverTheRoad(benchmark::State& state) {
    Scene scene;
    BuildRoad(scene);
    SceneObject& player = BuildPlayer(scene);
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    float z = 0;
    for (auto _ : state) {
        z = z > 230 ? 0 : z + 0.14f;  // 7 units a second
        // The object is moved before the step, so each step has a new capsule position to deal
        // with. On the wrap the capsule jumps back to the start in one step.
        player.SetLocalPosition({0, 0, z});
        world.Step();
    }
}
BENCHMARK(BM_StepKinematicCapsuleOverTheRoad)->Unit(benchmark::kMicrosecond);

void BM_StepRagdollAwake(benchmark::State& state) {
    Scene scene;
    BuildRoad(scene);
    BuildPlayer(scene);
    const auto parts = BuildRagdoll(scene, {0, 0.5f, 12});
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    // The first step after building the scene is taken outside the timed loop.
    world.Step();
    int step = 0;
    for (auto _ : state) {
        // Thrown up again every second, so it never comes to rest.
        if (step++ % 50 == 0) {
            // Each part has its own blast centre half a unit below it, so the push is upwards and
            // not outwards from one shared point. Since step starts at 0, the first timed
            // iteration throws the figure too.
            for (RigidBody* part : parts) part->AddExplosionForce(6, part->Position() - glm::vec3(0, 0.5f, 0), 0, 0, ForceMode::Impulse);
        }
        world.Step();
    }
    // Shows whether the root bone was asleep at the end; a 1 warns that the timing may cover a
    // resting figure.
    state.counters["asleep"] = parts.front()->IsSleeping() ? 1 : 0;
}
BENCHMARK(BM_StepRagdollAwake)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oob
