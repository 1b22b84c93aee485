#include "PlayerRig.h"

#include "platform/physics/BoxCollider.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

using test::PlayerRig;
using test::RigOptions;

// Comparisons cover all four channels, so the alpha of 1 is part of what counts as black.
constexpr glm::vec4 kBlack{0, 0, 0, 1};

void Steps(PlayerRig& rig, int count) {
    for (int i = 0; i < count; ++i) rig.scene.Frame(PlayerRig::kStep);
}

// A rig with the snatch, in play, in click mode so one press is one jump; the charge takes 0.3 s.
struct SnatchRig {
    PlayerRig rig;
    // The snatch option has to be in place before the rig is constructed, so it is set in the
    // initializer list; the charge values can follow because no press has been made yet.
    explicit SnatchRig(RigOptions options = {}) : rig(WithSnatch(std::move(options))) {
        rig.data.jumpOnClik = true;
        rig.snatch->_snatchActivationTime = 0.3f;
        rig.snatch->_snatchLoadEmission = {1, 0.5f, 0.2f, 1};
        Steps(rig, 1);
        rig.Play();
    }
    // Static because it runs while the members are still being initialized and may not touch them.
    static RigOptions WithSnatch(RigOptions options) {
        options.snatch = true;
        return options;
    }
    glm::vec4 Emission() const { return rig.snatch->PlayerMaterial().GetColor("_EmissionColor", kBlack); }
    // Steps until the body descends or `limit` steps pass; returns the last step's height change.
    float DescentPerStep(int limit = 200) {
        float last = 0;
        for (int i = 0; i < limit; ++i) {
            const float before = rig.body->WorldPosition().y;
            Steps(rig, 1);
            last = rig.body->WorldPosition().y - before;
            if (last < 0) break;
        }
        return last;
    }
};

TEST(PlayerSnatchControll, AReleaseBeforeTheChargeTimeCancelsAfterItDivesStraightDown) {
    struct Case {
        const char* name;
        double holdSeconds;
        bool dives;
    };
    // The charge of 0.3 s is 15 steps of 0.02 s. Holding for 0.2 s gives about 10 steps and stays
    // short of it; 0.36 s gives about 18 and passes it.
    const Case cases[] = {{"short hold", 0.2, false}, {"long hold", 0.36, true}};
    for (const auto& c : cases) {
        SnatchRig s;
        s.rig.Hold(true);
        Steps(s.rig, 1);
        ASSERT_TRUE(s.rig.jump->IsInJump()) << c.name;
        // One step of the hold has already run above, hence the minus one.
        Steps(s.rig, static_cast<int>(c.holdSeconds / PlayerRig::kStep) - 1);
        EXPECT_EQ(s.rig.snatch->IsSnatchLoaded(), c.dives) << c.name;
        if (!c.dives) {
            EXPECT_NE(s.Emission(), kBlack) << c.name << ": glowing while it charges";
        }
        s.rig.Hold(false);
        Steps(s.rig, 1);
        EXPECT_EQ(s.rig.snatch->IsSnatching(), c.dives) << c.name;
        if (!c.dives) {
            EXPECT_EQ(s.Emission(), kBlack) << c.name << ": a cancel snaps the glow to black";
            // 30 steps are 0.6 s, twice the charge time, so a charge that was still running would
            // have loaded by now.
            Steps(s.rig, 30);
            EXPECT_FALSE(s.rig.snatch->IsSnatchLoaded()) << c.name << ": the cancelled charge never completes";
            continue;
        }
        EXPECT_FALSE(s.rig.jump->IsInJump()) << "the dive stops the jump";
        EXPECT_TRUE(s.rig.lifecycle->isSnatching);
        const float step = s.DescentPerStep();
        // The first descending step must already have the full speed: at a dash speed of 20 it
        // would be -0.4, with no build-up.
        EXPECT_NEAR(step, -s.rig.data.dashSpeed * PlayerRig::kStep, 1e-4f) << "constant dive speed";
        EXPECT_EQ(s.rig.lifecycle->Speed(), 0.0f) << "the path follower holds still";
        EXPECT_NE(s.Emission(), kBlack) << "the glow lasts through the dive";
        for (int i = 0; i < 200 && !s.rig.physics->IsOnSurface(); ++i) Steps(s.rig, 1);
        // Checked without a further step, so the dive must end in the same frame in which the
        // surface is reported.
        EXPECT_FALSE(s.rig.snatch->IsSnatching()) << "landing ends the dive";
        EXPECT_FALSE(s.rig.physics->IsSnatchActive());
        EXPECT_FALSE(s.rig.lifecycle->isSnatching);
        EXPECT_EQ(s.Emission(), kBlack);
    }
}

TEST(PlayerSnatchControll, APunchCancelsAChargeAndEndsADive) {
    for (const bool dive : {false, true}) {
        SnatchRig s;
        s.rig.Hold(true);
        // 18 steps are 0.36 s and load the snatch; 5 steps are 0.1 s and leave it charging.
        Steps(s.rig, dive ? 18 : 5);
        if (dive) {
            s.rig.Hold(false);
            Steps(s.rig, 1);
            ASSERT_TRUE(s.rig.snatch->IsSnatching());
        }
        // Raises the event itself instead of calling Punch, so no hit point is needed and only the
        // reaction of the listeners is tested.
        s.rig.physics->OnPunch.Raise();
        EXPECT_FALSE(s.rig.snatch->IsSnatching());
        EXPECT_FALSE(s.rig.snatch->IsSnatchLoaded());
        EXPECT_EQ(s.Emission(), kBlack);
        Steps(s.rig, 30);
        EXPECT_FALSE(s.rig.snatch->IsSnatchLoaded()) << "the charge was stopped, not left to complete";
    }
}

TEST(PlayerSnatchControll, ItsReleaseStepRunsOnlyInPlay) {
    SnatchRig s;
    EXPECT_TRUE(s.rig.snatch->IsEnabled());
    // Process is entered again from a disabling state, so enabling is tested as a change and not
    // just as the starting value. No frame runs in between: the switch must happen within the
    // state call.
    s.rig.ui->SetCurentState(UIManager::State::Win);
    EXPECT_FALSE(s.rig.snatch->IsEnabled());
    s.rig.ui->SetCurentState(UIManager::State::Start);
    EXPECT_FALSE(s.rig.snatch->IsEnabled());
    s.rig.ui->SetCurentState(UIManager::State::Process);
    EXPECT_TRUE(s.rig.snatch->IsEnabled());
    s.rig.ui->SetCurentState(UIManager::State::Fail);
    EXPECT_FALSE(s.rig.snatch->IsEnabled());
}

// Holding on the ground restarts the jump, and with it the charge, every frame until the body is off
// the ground. Only the newest charge may run: an older one left running loads the snatch after the
// release that cancelled the newest, and the next ordinary release dives into the gap.
TEST(PlayerSnatchControll, HoldingOnTheGroundRunsOneChargeFromTheLastJumpStart) {
    struct Case {
        const char* name;
        int holdSteps;  // then released
        bool loads;
    };
    const Case cases[] = {{"a hop, released before the charge time", 6, false},
                          {"held past the charge time", 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnatchRig s;
        s.rig.data.jumpOnClik = false;
        int jumps = 0;
        double lastJump = 0;
        s.rig.jump->OnJump.Add([&] {
            ++jumps;
            lastJump = s.rig.scene.GetTime().gameTime;
        });
        s.rig.Hold(true);
        double loadedAt = -1;
        for (int i = 0; i < c.holdSteps; ++i) {
            Steps(s.rig, 1);
            if (loadedAt < 0 && s.rig.snatch->IsSnatchLoaded()) loadedAt = s.rig.scene.GetTime().gameTime;
        }
        ASSERT_GE(jumps, 2) << "the jump restarted while the body was still on the ground";
        if (c.loads) {
            ASSERT_GE(loadedAt, 0);
            EXPECT_GE(loadedAt - lastJump, s.rig.snatch->_snatchActivationTime - 1e-6)
                << "loaded by the charge of the last jump start, not of the first";
        }
        s.rig.Hold(false);
        // Land and run on: nothing may load, and no release may dive, unless it was loaded in the air.
        bool dived = false, loadedLater = false;
        for (int i = 0; i < 100; ++i) {
            Steps(s.rig, 1);
            dived |= s.rig.snatch->IsSnatching();
            loadedLater |= s.rig.snatch->IsSnatchLoaded();
        }
        EXPECT_FALSE(loadedLater);
        EXPECT_EQ(s.Emission(), kBlack);
        // The next jump, released early, as over a gap.
        s.rig.Hold(true);
        Steps(s.rig, 6);
        s.rig.Hold(false);
        for (int i = 0; i < 60; ++i) {
            Steps(s.rig, 1);
            dived |= s.rig.snatch->IsSnatching() && i > 0;
            loadedLater |= s.rig.snatch->IsSnatchLoaded();
        }
        EXPECT_FALSE(loadedLater) << "a cancelled charge loads nothing";
        EXPECT_EQ(dived, c.loads) << "a dive only follows the release of a charge completed in the air";
    }
}

// A charge longer than its jump: the landing, or a pool touch, ends it, so it never loads on the ground.
TEST(PlayerSnatchControll, ALandingOrAPoolTouchStopsAChargeThatOutlastsTheJump) {
    for (const bool inPool : {false, true}) {
        SCOPED_TRACE(inPool ? "pool touch" : "landing");
        // Click mode: holding through the touch starts no new jump. The pool lies past the road's end,
        // so that only the touch can stop the charge.
        SnatchRig s(inPool ? RigOptions{.road = {{-5, 0.5f}}, .waterHeight = -200} : RigOptions{});
        s.rig.snatch->_snatchActivationTime = 1.5f;
        s.rig.Hold(true);
        Steps(s.rig, 1);
        ASSERT_TRUE(s.rig.jump->IsInJump());
        Steps(s.rig, 5);
        if (inPool) {
            for (int i = 0; i < 30 && s.rig.body->WorldPosition().z < 1; ++i) Steps(s.rig, 1);
        }
        ASSERT_FALSE(s.rig.physics->IsOnSurface());
        ASSERT_NE(s.Emission(), kBlack) << "charging";
        if (inPool) {
            // Deep and long: the body stays inside it for longer than the charge time.
            auto& pool = s.rig.AddPool({0, -10, s.rig.body->WorldPosition().z + 10}, {4, 20, 40});
            s.rig.scene.RunFirstEnabled();
            pool._playerBody = s.rig.jump;
            bool isFall = false, isSnatch = false;
            s.rig.physics->ToggleObleckState(true, pool, isFall, isSnatch);
        }
        for (int i = 0; i < 100; ++i) {
            Steps(s.rig, 1);
            if (inPool) {
                ASSERT_TRUE(s.rig.physics->IsInObleck()) << "step " << i;
            }
            ASSERT_FALSE(s.rig.snatch->IsSnatchLoaded()) << "step " << i;
        }
        EXPECT_EQ(s.Emission(), kBlack);
        s.rig.Hold(false);
        Steps(s.rig, 1);
        EXPECT_FALSE(s.rig.snatch->IsSnatching());
    }
}

// A dive started while something holds the body (the ground) must descend once nothing does.
TEST(PlayerSnatchControll, ADiveStartedOnTheGroundDescendsOnceTheGroundIsGone) {
    SnatchRig s;
    Steps(s.rig, 5);
    ASSERT_TRUE(s.rig.physics->IsOnSurface());
    s.rig.snatch->StartSnatch();
    ASSERT_TRUE(s.rig.snatch->IsSnatching());
    const float y = s.rig.body->WorldPosition().y;
    Steps(s.rig, 5);
    EXPECT_EQ(s.rig.physics->VerticalSpeed(), 0.0f) << "held while the ground holds the body";
    EXPECT_EQ(s.rig.body->WorldPosition().y, y) << "standing";
    for (BoxCollider* road : s.rig.level->GetComponentsInChildren<BoxCollider>(true)) {
        road->Object().DestroyImmediate();
    }
    const float step = s.DescentPerStep(5);
    EXPECT_NEAR(step, -s.rig.data.dashSpeed * PlayerRig::kStep, 1e-4f);
}

TEST(PlayerSnatchControll, ADiveIntoAPoolReportsTheSnatchAndThePoolTouchEndsIt) {
    SnatchRig s({.road = {{-5, 0.3f}}});
    // The two times lie far apart, 15 steps against 60, so the length of the solid phase tells
    // which kind of entry was reported.
    s.rig.data.obleckSolidTimeSimple = 0.3f;
    s.rig.data.obleckSolidTimeSnatch = 1.2f;
    OobleckSimulation* pool = nullptr;
    {
        Scene::Build build(s.rig.scene);
        auto& object = s.rig.scene.CreateObject("Pool", s.rig.level);
        // The pool is 20 long, so it starts at 10.3 - 10 = 0.3, where the road stops.
        object.SetLocalPosition({0, -1, 10.3f});  // from the road's end on
        object.SetLocalScale({4, 2, 20});
        auto& trigger = object.AddComponent<BoxCollider>();
        trigger.isTrigger = true;
        // Scaled by 2, the trigger is 2.5 high around y = -1 + 0.25 = -0.75 and spans -2 to 0.5,
        // half a unit above the pool's top at 0.
        trigger.center = {0, 0.125f, 0};  // reaching above the top, so standing there is inside
        trigger.size = {1, 1.25f, 1};
        pool = &object.AddComponent<OobleckSimulation>();
        s.rig.scene.CreateObject("Fluid", &object).AddComponent<FluidSurface>();
    }
    s.rig.scene.RunFirstEnabled();
    s.rig.Hold(true);
    // Hold through a jump until loaded, then release above the pool.
    for (int i = 0; i < 60 && !s.rig.snatch->IsSnatchLoaded(); ++i) Steps(s.rig, 1);
    ASSERT_TRUE(s.rig.snatch->IsSnatchLoaded());
    s.rig.Hold(false);
    Steps(s.rig, 1);
    ASSERT_TRUE(s.rig.snatch->IsSnatching());
    int solidFrames = 0;
    for (int i = 0; i < 200 && !pool->IsSolid(); ++i) Steps(s.rig, 1);
    ASSERT_TRUE(pool->IsSolid());
    EXPECT_FALSE(s.rig.snatch->IsSnatching()) << "the pool touch ended the dive";
    EXPECT_EQ(s.Emission(), kBlack);
    // Counts from the first solid frame; the limit of 200 keeps a pool that never softens from
    // hanging the test.
    for (; solidFrames < 200 && pool->IsSolid(); ++solidFrames) Steps(s.rig, 1);
    EXPECT_NEAR(solidFrames, 1.2f / PlayerRig::kStep, 1.5f) << "the snatch's solid time";
}

}  // namespace
}  // namespace oob
