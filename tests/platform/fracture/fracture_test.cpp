// The fracture component in a scene: shards built with the level and kept out of play, breaking
// in place and falling, living outside the pane's hierarchy, and breaking only once.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/fracture/Fracture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConvexHullCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/physics/SphereCollider.h"

namespace oob {
namespace {

// Breaks its pane from a trigger callback and throws the shards at once, as the glass panel does.
class BreakOnEnter : public Component {
public:
    using Component::Component;
    // The test sets this before anything can enter the trigger; the callback relies on it.
    Fracture* fracture = nullptr;
    int entries = 0;
    void OnTriggerEnter(Component&) override {
        ++entries;
        // Activation comes first so the shards are free to move; a pane demolished without it
        // leaves them hanging in place.
        fracture->Activate();
        fracture->Demolish();
        for (const auto& shard : fracture->Fragments()) {
            auto* body = shard->GetComponent<RigidBody>();
            body->mass = 50;
            // The new mass is written before this call and the velocity after it. This relies on
            // the shard bodies being in the world as soon as Demolish returns.
            body->ApplySettings();
            body->SetVelocity({0, 0, 4});
        }
    }
};

// A level as the game builds one: a root that holds the level, a panel under it (turned, so shard
// placement has to follow the pane's rotation) carrying a trigger, and the pane with its solid box.
class FractureScene : public ::testing::Test {
protected:
    void SetUp() override {
        // The build lasts until the end of this function, so the fracture's fields, set after the
        // component is added, are in place when the shards are cut. That is why 24 shards come out
        // and not the default 16.
        Scene::Build build(scene);
        level = &scene.CreateObject("Level");
        panel = &scene.CreateObject("Panel", level);
        panel->SetLocalPosition({1, 2, 10});
        panel->SetLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
        auto& trigger = panel->AddComponent<BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {2, 3, 1};
        pane = &scene.CreateObject("Pane", panel);
        pane->SetLocalScale({2, 3, 0.05f});
        pane->AddComponent<MeshHolder>();
        renderer = &pane->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(std::make_shared<Material>("lit", "glass"));
        // Of the pane's two colliders the solid one is disabled when the pane breaks, while the
        // trigger stays enabled.
        solid = &pane->AddComponent<BoxCollider>();
        paneTrigger = &pane->AddComponent<BoxCollider>();
        paneTrigger->isTrigger = true;
        fracture = &pane->AddComponent<Fracture>();
        fracture->shardCount = 24;
        fracture->seed = 5;
        fracture->mass = 12;
    }

    // Each frame is one fixed physics step long, so a count of steps converts directly to time: 25
    // steps of 0.02 s are 0.5 s.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(Time::kFixedStep);
    }

    std::vector<SceneObject*> Shards() const {
        std::vector<SceneObject*> out;
        for (const auto& ref : fracture->Fragments()) out.push_back(ref.Get());
        return out;
    }

    Scene scene;
    SceneObject* level = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* pane = nullptr;
    MeshRenderer* renderer = nullptr;
    BoxCollider* solid = nullptr;
    BoxCollider* paneTrigger = nullptr;
    Fracture* fracture = nullptr;
};

TEST_F(FractureScene, ShardsAreBuiltWithTheLevelAndStayOutOfPlayUntilDemolished) {
    ASSERT_EQ(Shards().size(), 24u);
    Steps(5);
    // Counted with the pane whole; breaking changes it by -1 + 24 = +23, since the pane's trigger
    // stays.
    const int objectsBefore = PhysicsWorld::Of(scene).CollisionObjectCount();
    float mass = 0;
    for (SceneObject* shard : Shards()) {
        ASSERT_NE(shard, nullptr);
        EXPECT_FALSE(shard->ActiveInHierarchy());
        auto* body = shard->GetComponent<RigidBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->IsInWorld());
        ASSERT_NE(shard->GetComponent<ConvexHullCollider>(), nullptr);
        ASSERT_NE(shard->GetComponent<MeshHolder>()->CustomMesh(), nullptr);
        EXPECT_EQ(shard->GetComponent<MeshRenderer>()->SharedMaterial(), renderer->SharedMaterial())
            << "the pane's own material when none is authored";
        // The authored 12 is divided among the shards, so the sum must give it back whatever each
        // one weighs.
        mass += body->mass;
    }
    EXPECT_NEAR(mass, 12, 1e-3f);
    EXPECT_TRUE(renderer->IsEnabled());

    fracture->Activate();
    Steps(3);
    EXPECT_FALSE(Shards()[0]->ActiveInHierarchy()) << "activating alone breaks nothing";
    fracture->Demolish();
    // The pane's solid box leaves as the 24 shards join.
    EXPECT_EQ(PhysicsWorld::Of(scene).CollisionObjectCount(), objectsBefore - 1 + 24)
        << "in the world in the same step, before the next physics step";
    EXPECT_FALSE(renderer->IsEnabled());
    EXPECT_FALSE(solid->IsEnabled());
    EXPECT_TRUE(paneTrigger->IsEnabled()) << "a trigger on the pane is the gameplay's";
    for (SceneObject* shard : Shards()) {
        EXPECT_TRUE(shard->ActiveInHierarchy());
        EXPECT_TRUE(shard->GetComponent<RigidBody>()->IsInWorld());
    }
}

TEST_F(FractureScene, ShardsAppearWhereThePaneIsNowAndFallOnceActivated) {
    // The panel moves after the build; the shards must follow it, not the build-time pose.
    panel->SetLocalPosition({-3, 4, 20});
    fracture->Demolish();
    for (SceneObject* shard : Shards()) {
        const MeshData& mesh = *shard->GetComponent<MeshHolder>()->CustomMesh();
        for (const glm::vec3& v : mesh.positions) {
            // Each corner goes from the shard to the world and back into the pane's local space,
            // where the unit box spans -0.5 to 0.5 on each axis whatever the pane's scale, turn or
            // place. Shards left at the build-time pose would fall outside it.
            const glm::vec3 local = pane->InverseTransformPoint(shard->TransformPoint(v));
            for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(local[axis]), 0.5f + 1e-4f);
        }
    }
    std::vector<glm::vec3> start;
    for (SceneObject* shard : Shards()) start.push_back(shard->WorldPosition());

    // Not activated: the shards hang where the pane was.
    Steps(10);
    for (std::size_t i = 0; i < start.size(); ++i)
        EXPECT_LT(glm::distance(Shards()[i]->WorldPosition(), start[i]), 1e-5f);

    fracture->Activate();
    Steps(25);  // 0.5 s of free fall: 0.5 g t² = 1.23
    for (std::size_t i = 0; i < start.size(); ++i) {
        const glm::vec3 moved = Shards()[i]->WorldPosition() - start[i];
        // Stepping differs a little from the formula: with velocity updated before position, 25
        // steps fall 9.81 × 0.0004 × 325 = 1.275, inside the 0.12 allowed.
        EXPECT_NEAR(moved.y, -1.23f, 0.12f) << "shard " << i;
        EXPECT_LT(std::abs(moved.x) + std::abs(moved.z), 0.2f) << "shard " << i << " only falls";
    }
}

TEST_F(FractureScene, ShardsLiveOutsideThePanesHierarchy) {
    for (SceneObject* shard : Shards()) {
        EXPECT_FALSE(shard->IsDescendantOf(*panel));
        EXPECT_EQ(shard->Parent(), level) << "under the level's root, so they go with the level";
    }
    fracture->Activate();
    fracture->Demolish();
    Steps(2);
    const std::vector<SceneObject*> shards = Shards();
    std::vector<glm::vec3> before;
    for (SceneObject* shard : shards) before.push_back(shard->WorldPosition());
    // So large a move would drag along any shard still below the panel; the 0.5 allowed further
    // down leaves room for the short fall in two steps.
    panel->SetLocalPosition({50, 0, 0});
    panel->Destroy();
    Steps(2);
    for (std::size_t i = 0; i < shards.size(); ++i) {
        ASSERT_TRUE(fracture->Fragments()[i]) << "broken shards outlive the pane";
        EXPECT_LT(glm::distance(shards[i]->WorldPosition(), before[i]), 0.5f) << "not dragged by the panel";
    }
}

TEST_F(FractureScene, AnUnbrokenPaneTakesItsShardsWithIt) {
    panel->Destroy();
    Steps(2);
    for (const auto& ref : fracture->Fragments()) EXPECT_FALSE(ref);
    // The unbroken shards were children of the level beside the panel, so a count of zero shows
    // that both are gone.
    EXPECT_EQ(level->ChildCount(), 0u);
}

TEST_F(FractureScene, AnAuthoredParentHoldsTheShards) {
    Scene other;
    // The pointers are declared outside the block because its end closes the build, and the shards
    // are counted after that.
    SceneObject* holder;
    Fracture* own;
    {
        Scene::Build build(other);
        holder = &other.CreateObject("Shards");
        SceneObject& lone = other.CreateObject("Lone pane");
        lone.AddComponent<MeshHolder>();
        own = &lone.AddComponent<Fracture>();
        own->fragmentParent = Ref<SceneObject>(holder);
    }
    ASSERT_EQ(holder->ChildCount(), own->Fragments().size());
    EXPECT_EQ(own->Fragments().size(), 16u) << "the default count";
}

TEST_F(FractureScene, ABurstPushesEveryShardAwayFromThePointOnce) {
    const glm::vec3 centre = pane->WorldPosition() + glm::vec3(0, -1, 0);
    fracture->Activate();
    fracture->Demolish(centre, 3);
    std::vector<glm::vec3> velocities;
    for (SceneObject* shard : Shards()) {
        auto* body = shard->GetComponent<RigidBody>();
        const glm::vec3 away = glm::normalize(shard->WorldPosition() - centre);
        const glm::vec3 v = body->Velocity();
        // The strength acts as an impulse, so speed is strength over mass: a shard of mass 0.5
        // leaves at 6 units per second. The tolerance scales along, at one thousandth of the
        // speed.
        EXPECT_NEAR(glm::length(v), 3 / body->mass, 1e-3f * (3 / body->mass));
        EXPECT_GT(glm::dot(glm::normalize(v), away), 0.999f);
        velocities.push_back(v);
    }
    // Again, either way: nothing more happens.
    fracture->Demolish(centre, 3);
    fracture->Demolish();
    fracture->Activate();
    // Exact equality, with no step run in between, shows that the repeated calls added no impulse.
    for (std::size_t i = 0; i < velocities.size(); ++i)
        EXPECT_EQ(Shards()[i]->GetComponent<RigidBody>()->Velocity(), velocities[i]);
    EXPECT_EQ(Shards().size(), 24u);
    Steps(1);
}

TEST_F(FractureScene, BreakingFromATriggerCallbackThrowsTheShardsInThatStep) {
    auto& breaker = panel->AddComponent<BreakOnEnter>();
    breaker.fracture = fracture;
    SceneObject& ball = scene.CreateObject("Ball");
    // The ball starts 3 units before the panel and flies along world z. The trigger's half depth
    // of 0.5, turned 30 degrees, reaches about 0.58 along that line, so with the ball's radius
    // contact comes after about 2.2 units.
    ball.SetLocalPosition(panel->WorldPosition() + glm::vec3(0, 0, -3));
    auto& body = ball.AddComponent<RigidBody>();
    body.useGravity = false;
    ball.AddComponent<SphereCollider>().radius = 0.2f;
    Steps(1);
    body.SetVelocity({0, 0, 10});
    // At 10 units per second and 0.02 s a step, contact takes about 11 steps; the limit of 40
    // makes a miss fail below instead of looping forever.
    for (int i = 0; i < 40 && breaker.entries == 0; ++i) Steps(1);
    ASSERT_EQ(breaker.entries, 1);
    std::vector<glm::vec3> start;
    for (SceneObject* shard : Shards()) {
        // The velocity is still exact because the loop stops right after the step that made the
        // callback, before gravity acts on the shards.
        EXPECT_EQ(shard->GetComponent<RigidBody>()->Velocity(), glm::vec3(0, 0, 4));
        start.push_back(shard->WorldPosition());
    }
    Steps(5);  // 0.1 s at 4 units per second along z
    for (std::size_t i = 0; i < start.size(); ++i)
        EXPECT_NEAR(Shards()[i]->WorldPosition().z - start[i].z, 0.4f, 0.1f) << "shard " << i;
}

TEST_F(FractureScene, TheCutFollowsTheSeed) {
    // Builds a pane in the given scene and returns a copy of its first shard's hull points, which
    // stand for the whole cut.
    auto cornersOf = [](Scene& s, int seedValue) {
        Fracture* f;
        {
            Scene::Build build(s);
            SceneObject& object = s.CreateObject("Pane");
            object.SetLocalScale({2, 3, 0.05f});
            object.AddComponent<MeshHolder>();
            f = &object.AddComponent<Fracture>();
            // Zero leaves the choice to the scene's seed; the nonzero value used below fixes the
            // cut by itself.
            f->seed = seedValue;
        }
        return f->Fragments()[0]->GetComponent<ConvexHullCollider>()->points;
    };
    Scene a(1), b(1), c(2), d(3);
    EXPECT_EQ(cornersOf(a, 0), cornersOf(b, 0)) << "same scene seed, same cracks";
    EXPECT_NE(cornersOf(a, 0), cornersOf(c, 0)) << "the scene's seed varies unauthored panes";
    // Scene c already holds a pane from the check above and d holds none, so an earlier pane must
    // not affect an authored seed either.
    EXPECT_EQ(cornersOf(c, 9), cornersOf(d, 9)) << "an authored seed holds whatever the scene's";
}

}  // namespace
}  // namespace oob
