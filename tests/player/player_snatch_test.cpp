/*
 * Follows the snatch from a held press to its end: a jump starts the charge, a release before it
 * is loaded cancels it, and a release afterwards starts a dive at constant speed. A landing, a
 * pool touch or a punch ends the dive. SnatchRig prepares a character already in play, and the
 * tests change the press between frames and run a step before they read the outcome. The snatch,
 * the physics and the lifecycle each hold part of the state, and the emission colour shows it from
 * outside, black meaning neither charging nor diving.
 */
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

// A charge that outlasts the jump completes after the landing and loads the snatch on the ground (or
// in a pool); the release there starts a dive while the speed is held at 0. Once nothing holds the
// body any more, it must dive, not hang in the air.
TEST(PlayerSnatchControll, ADiveReleasedOnTheGroundOrInAPoolDescendsOnceNothingHoldsIt) {
    for (const bool inPool : {false, true}) {
        const char* where = inPool ? "in a pool" : "on the ground";
        SnatchRig s;
        // Replaces the 0.3 s from SnatchRig before the press starts the charge. 1.5 s are 75
        // steps, long enough for the jump to end first.
        s.rig.snatch->_snatchActivationTime = 1.5f;
        s.rig.Hold(true);  // held throughout: one jump, one charge
        Steps(s.rig, 1);
        ASSERT_TRUE(s.rig.jump->IsInJump());
        // The first five steps run in any case, so a surface still reported at take-off is not
        // mistaken for the landing.
        for (int i = 0; i < 5 || (i < 200 && !s.rig.physics->IsOnSurface()); ++i) Steps(s.rig, 1);
        ASSERT_TRUE(s.rig.physics->IsOnSurface());
        ASSERT_FALSE(s.rig.snatch->IsSnatchLoaded()) << "landed before the charge completed";
        OobleckSimulation* pool = nullptr;
        if (inPool) {
            pool = &s.rig.AddPool({0, -1, s.rig.body->WorldPosition().z}, {4, 2, 10});
            s.rig.scene.RunFirstEnabled();
            // The contact is made by hand on both sides: the pool gets the body here, and the
            // physics gets the pool through ToggleObleckState.
            pool->_playerBody = s.rig.jump;
            bool isFall = false, isSnatch = false;
            s.rig.physics->ToggleObleckState(true, *pool, isFall, isSnatch);
        }
        for (int i = 0; i < 100 && !s.rig.snatch->IsSnatchLoaded(); ++i) Steps(s.rig, 1);
        ASSERT_TRUE(s.rig.snatch->IsSnatchLoaded()) << where << ": the running charge still completes";
        if (inPool) {
            ASSERT_TRUE(s.rig.physics->IsInObleck());
        }
        s.rig.Hold(false);
        Steps(s.rig, 1);
        ASSERT_TRUE(s.rig.snatch->IsSnatching()) << where;
        const float y = s.rig.body->WorldPosition().y;
        Steps(s.rig, 5);
        EXPECT_EQ(s.rig.physics->VerticalSpeed(), 0.0f) << where << ": held while something holds the body";
        if (!inPool) {
            // Exact equality is meant: a standing body may not sink even slightly while the dive
            // waits.
            EXPECT_EQ(s.rig.body->WorldPosition().y, y) << "standing";
        }
        // Whatever held it goes: the body leaves the pool, the road falls away.
        if (inPool) {
            bool isFall = false, isSnatch = false;
            s.rig.physics->ToggleObleckState(false, *pool, isFall, isSnatch);
            pool->PlayerObleckExit();
        }
        // Done for the pool case as well, so that no road is left to catch the body once the pool
        // lets go.
        for (BoxCollider* road : s.rig.level->GetComponentsInChildren<BoxCollider>(true)) {
            road->Object().DestroyImmediate();
        }
        // Five steps at most: the dive must take over promptly, and a plain fall would not match
        // the dash speed.
        const float step = s.DescentPerStep(5);
        EXPECT_NEAR(step, -s.rig.data.dashSpeed * PlayerRig::kStep, 1e-4f) << where;
    }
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
