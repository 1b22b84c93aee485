#include "app/GameTypes.h"
#include "game/UIManager.h"
#include "oobleck/OobleckSimulation.h"
#include "oobleck/Water.h"
#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleEffect.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RigidBody.h"
#include "platform/store/Store.h"
#include "player/PlayerLifecycle.h"
#include "player/PlayerPhysics.h"
#include "player/PlayerRagdoll.h"
#include "player/PlayerRagdollExit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace oob {
namespace {

// The shipped sandbox scene: the player template on a short path over a road with a gap.
struct Sandbox {
    std::unique_ptr<Store> store = Store::OpenInMemory();
    TypeRegistry registry;
    std::unique_ptr<Content> content;
    std::unique_ptr<Scene> owned = std::make_unique<Scene>();
    Scene& scene = *owned;
    SceneObject* body = nullptr;
    SceneObject* ragdoll = nullptr;

    explicit Sandbox(const char* file = "scenes/sandbox.json") {
        Store::SetCurrent(store.get());
        RegisterGameTypes(registry);
        content = std::make_unique<Content>(OOBLECK_SOURCE_CONTENT, registry);
        Content::SetCurrent(content.get());
        ContentErrors errors;
        EXPECT_TRUE(PhysicsSettings::LoadProject(*content, errors)) << FormatErrors(errors);
        errors = content->LoadScene(file, scene);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
        scene.RunFirstEnabled();
        body = &PlayerLifecycle::Default().Object().Child(0);
        ragdoll = body->FindChild("Ragdoll");
    }
    ~Sandbox() {
        owned.reset();  // the level manager stores its index when destroyed
        Content::SetCurrent(nullptr);
        Store::SetCurrent(nullptr);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(1.0 / 60);
    }
};

TEST(PlayerTemplate, TheRagdollSkeletonIsMadePhysicalFromTheRagdollFile) {
    Sandbox s;
    ASSERT_NE(s.ragdoll, nullptr);
    const auto parts = s.ragdoll->GetComponentsInChildren<RigidBody>(true);
    const auto exits = s.ragdoll->GetComponentsInChildren<PlayerRagdollExit>(true);
    const auto capsules = s.ragdoll->GetComponentsInChildren<CapsuleCollider>(true);
    const auto joints = s.ragdoll->GetComponentsInChildren<Joint>(true);
    EXPECT_EQ(parts.size(), 17u) << "one part per bone of the character";
    EXPECT_EQ(exits.size(), parts.size());
    EXPECT_EQ(capsules.size(), parts.size());
    EXPECT_EQ(joints.size(), parts.size() - 1) << "every bone but the root is jointed to its parent";
    for (const RigidBody* part : parts) {
        EXPECT_TRUE(part->IsKinematic()) << part->Object().Name() << " rides along until needed";
        EXPECT_EQ(part->Object().Layer(), "Player");
    }
    for (const Joint* joint : joints) {
        ASSERT_TRUE(joint->connectedBody) << joint->Object().Name();
        EXPECT_EQ(&joint->connectedBody->Object(), joint->Object().Parent()) << joint->Object().Name();
    }
    EXPECT_EQ(s.body->Layer(), "Player");
    EXPECT_EQ(s.body->Tag(), "Player");
}

TEST(PlayerTemplate, RunningIntoTheGapFailsAndTheRagdollFloatsWhileJumpingItWins) {
    struct Case {
        const char* name;
        int pressFrom, pressTo;  // frames after PLAY; -1: never
        UIManager::State end;
    };
    const Case cases[] = {
        {"no press", -1, -1, UIManager::State::Fail},
        {"a jump before the gap", 97, 129, UIManager::State::Win},
    };
    for (const auto& c : cases) {
        Sandbox s;
        s.Frames(10);
        UIManager::Default().SetCurentState(UIManager::State::Process);
        for (int frame = 0; frame < 480; ++frame) {
            if (frame == c.pressFrom) s.scene.GetInput().PushDown({270, 480});
            if (frame == c.pressTo) s.scene.GetInput().PushUp({270, 480});
            s.Frames(1);
        }
        EXPECT_EQ(UIManager::Default().CurentState(), c.end) << c.name;
        auto* ragdoll = s.body->GetComponent<PlayerRagdoll>();
        EXPECT_EQ(ragdoll->IsRagdolled(), c.end == UIManager::State::Fail) << c.name;
        if (c.end != UIManager::State::Fail) continue;
        // Buoyancy holds the fallen parts about the water level instead of letting them sink (by
        // gravity alone they would be tens of units down by now); limbs hang a little lower.
        const float level = Water::Default()->Height();
        const auto parts = s.ragdoll->GetComponentsInChildren<RigidBody>(true);
        float sum = 0;
        for (const RigidBody* part : parts) {
            const float y = part->Object().WorldPosition().y;
            sum += y;
            EXPECT_NEAR(y, level, 2.0f) << part->Object().Name();
        }
        EXPECT_NEAR(sum / static_cast<float>(parts.size()), level, 1.5f);
    }
}

// A barrier's knock on the shipped character throws it a little way back and up: the ragdoll comes down on
// the road, ends, blends back and the run goes on. The push is the same for every character, so the
// parts' masses decide how far it flies; a knock with no push at all must also end.
TEST(PlayerTemplate, APunchedRagdollLandsOnTheRoadAndTheRunGoesOn) {
    struct Case {
        const char* name;
        glm::vec3 hit;  // from the body's origin, in the body's frame (z ahead)
    };
    const Case cases[] = {
        {"a wall ahead at the chest", {0, 0.55f, 0.3f}},
        {"a wall ahead at the head", {0, 0.95f, 0.3f}},
        {"a low knock at the feet", {0, 0.1f, 0.3f}},
        {"no push (the hit far away)", {0, 0.5f, 5.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox s;
        s.Frames(10);
        UIManager::Default().SetCurentState(UIManager::State::Process);
        s.Frames(30);  // running on the road, well before the gap
        auto* physics = s.body->GetComponent<PlayerPhysics>();
        auto* ragdoll = s.body->GetComponent<PlayerRagdoll>();
        ASSERT_TRUE(physics->IsOnSurface());
        const float roadY = s.body->WorldPosition().y;
        physics->Punch(s.body->WorldPosition() + s.body->WorldRotation() * c.hit);
        ASSERT_TRUE(ragdoll->IsRagdolled());
        float highest = -1e9f;
        int frames = 0;
        for (; frames < 240 && ragdoll->IsRagdolled(); ++frames) {
            s.Frames(1);
            highest = std::max(highest, ragdoll->GetCurentBodyOrigin().y);
        }
        EXPECT_FALSE(ragdoll->IsRagdolled()) << "the ragdoll never ended";
        EXPECT_LT(frames, 150) << "down within 2.5 s";
        EXPECT_LT(highest - roadY, 3.0f) << "thrown, not launched";
        EXPECT_NEAR(s.body->WorldPosition().y, roadY, 0.6f) << "it lies on the road";
        s.Frames(70);  // the blend back
        const float z = PlayerLifecycle::Default().Object().WorldPosition().z;
        s.Frames(20);
        EXPECT_EQ(UIManager::Default().CurentState(), UIManager::State::Process);
        EXPECT_GT(PlayerLifecycle::Default().Object().WorldPosition().z, z + 0.5f) << "the run goes on";
    }
}

// A knock while the character sinks in a pool: the pool stops the drowning and forgets the character at
// once, its taps stop reaching the body, the ragdoll is thrown out and lands, and what follows is the
// game's ordinary flow (here the character runs back into the goo, sinks from rest and fails at the
// bottom), never a character left hanging in the ragdoll or a pool that still drowns nobody.
TEST(PlayerTemplate, APunchInsideAPoolEndsTheDrowningAndTheGameGoesOn) {
    for (const int punches : {1, 2}) {
        SCOPED_TRACE(punches);
        Sandbox s("scenes/sandbox_pool.json");
        s.Frames(10);
        UIManager::Default().SetCurentState(UIManager::State::Process);
        auto* physics = s.body->GetComponent<PlayerPhysics>();
        auto* ragdoll = s.body->GetComponent<PlayerRagdoll>();
        SceneObject* poolObject = PlayerLifecycle::Default().Object().Parent()->FindChild("Pool Short");
        ASSERT_NE(poolObject, nullptr);
        auto* pool = poolObject->GetComponent<OobleckSimulation>();
        std::vector<bool> drowning;
        pool->OnPlayerDrownStateChange.Add([&](bool d) { drowning.push_back(d); });
        int taps = 0, forwarded = 0;
        pool->OnDrownJump.Add([&] { ++taps; });
        physics->OnObleckDrowJump.Add([&] { ++forwarded; });
        for (int i = 0; i < 600 && !pool->_isPlayerDrown; ++i) s.Frames(1);
        ASSERT_TRUE(pool->_isPlayerDrown) << "ran into the goo and sinks";
        s.Frames(20);
        ASSERT_EQ(drowning, std::vector<bool>{true});

        for (int k = 0; k < punches; ++k) {
            physics->Punch(s.body->WorldPosition() + s.body->WorldRotation() * glm::vec3(0, 0.55f, 0.3f));
            s.Frames(k + 1 < punches ? 5 : 0);
        }
        EXPECT_EQ(drowning, (std::vector<bool>{true, false})) << "stopped once, however many knocks";
        EXPECT_FALSE(pool->_isPlayerDrown);
        EXPECT_FALSE(static_cast<bool>(pool->_playerBody));
        EXPECT_FALSE(static_cast<bool>(pool->_curentContact)) << "the surface was given the contact";
        EXPECT_FALSE(static_cast<bool>(physics->_obleck));
        EXPECT_FALSE(physics->IsInObleck());
        EXPECT_TRUE(ragdoll->IsRagdolled());
        EXPECT_TRUE(physics->IsPunched());
        EXPECT_EQ(physics->VerticalSpeed(), 0.0f);
        // A tap now is no escape tap: the pool no longer drowns anyone.
        s.scene.GetInput().PushDown({270, 480});
        s.Frames(1);
        s.scene.GetInput().PushUp({270, 480});
        s.Frames(1);
        EXPECT_EQ(taps, 0);
        EXPECT_EQ(forwarded, 0);

        int frames = 0;
        for (; frames < 240 && ragdoll->IsRagdolled(); ++frames) s.Frames(1);
        EXPECT_FALSE(ragdoll->IsRagdolled()) << "the ragdoll never ended";
        EXPECT_LT(frames, 150);
        EXPECT_EQ(UIManager::Default().CurentState(), UIManager::State::Process);
        // Back in the goo: drowning again from rest, down to the bottom, where the level fails.
        for (int i = 0; i < 900 && UIManager::Default().CurentState() == UIManager::State::Process; ++i) {
            s.Frames(1);
        }
        EXPECT_EQ(UIManager::Default().CurentState(), UIManager::State::Fail);
        EXPECT_EQ(drowning, (std::vector<bool>{true, false, true, false}));
        EXPECT_FALSE(ragdoll->IsRagdolled());
        EXPECT_LT(s.body->WorldPosition().y, -1.5f) << "at the pool's bottom";
    }
}

TEST(PlayerTemplate, TheSplashStaysWhereTheCharacterFellAndGoesAfterItsDuration) {
    Sandbox s;
    s.Frames(10);
    UIManager::Default().SetCurentState(UIManager::State::Process);
    SceneObject& level = *PlayerLifecycle::Default().Object().Parent();
    for (int i = 0; i < 600 && UIManager::Default().CurentState() != UIManager::State::Fail; ++i) s.Frames(1);
    ASSERT_EQ(UIManager::Default().CurentState(), UIManager::State::Fail);
    SceneObject* splash = level.FindChild("Water Splash");
    ASSERT_NE(splash, nullptr) << "beside the moving root, in the level";
    const auto* effect = splash->GetComponent<ParticleEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(splash->WorldPosition().y, Water::Default()->Height() + 0.1f, 1e-4f);
    const glm::vec3 where = splash->WorldPosition();
    EXPECT_NEAR(where.z, s.body->WorldPosition().z, 1.0f) << "under the fall";
    const Ref<SceneObject> alive(splash);
    s.Frames(static_cast<int>(effect->Duration() * 60) - 5);
    ASSERT_TRUE(alive);
    EXPECT_EQ(alive->WorldPosition(), where) << "it does not follow the character";
    s.Frames(10);
    EXPECT_FALSE(alive) << "removed after the effect's duration";
}

}  // namespace
}  // namespace oob
