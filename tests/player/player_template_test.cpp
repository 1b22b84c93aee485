#include "app/GameTypes.h"
#include "game/UIManager.h"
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
#include "player/PlayerRagdoll.h"
#include "player/PlayerRagdollExit.h"

#include <gtest/gtest.h>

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

    Sandbox() {
        Store::SetCurrent(store.get());
        RegisterGameTypes(registry);
        content = std::make_unique<Content>(OOBLECK_SOURCE_CONTENT, registry);
        Content::SetCurrent(content.get());
        ContentErrors errors;
        EXPECT_TRUE(PhysicsSettings::LoadProject(*content, errors)) << FormatErrors(errors);
        errors = content->LoadScene("scenes/sandbox.json", scene);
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
