/*
 * Checks the player's vertical motion and what depends on it: surface detection, gravity, dives,
 * pool contact, the landing marker and the fall into the water. Tests place the body by hand, run
 * single fixed steps and compare with values worked out from 0.02 s per step. Surface and water
 * tests both start 2 units above the body's origin, which explains many of the chosen heights.
 * Order matters in several places: contact changes are announced before the speed is zeroed, and a
 * water fall changes the state before it enables the ragdoll.
 */
#include "PlayerRig.h"

#include "platform/core/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace oob {
namespace {

using test::PlayerRig;
using test::RigOptions;

// One frame of exactly one fixed step.
void Steps(PlayerRig& rig, int count) {
    for (int i = 0; i < count; ++i) rig.scene.Frame(PlayerRig::kStep);
}

TEST(PlayerPhysics, LandingIsAnnouncedWithTheLandingSpeedAndSnapsJustBelowTheTop) {
    PlayerRig rig;
    rig.body->SetLocalPosition({0, 1.5f, 0});
    // Stores the speed as it is inside the event, because by the time the step returns a landing
    // has already set it to zero.
    std::vector<std::pair<bool, float>> seen;
    rig.physics->OnSurfaceContactChanged.Add(
        [&](bool on) { seen.emplace_back(on, rig.physics->VerticalSpeed()); });
    Steps(rig, 1);  // 1.5 above the road: the 2.05 ray from 3.5 misses, the fall begins
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].first);
    EXPECT_FLOAT_EQ(seen[0].second, 0.0f) << "an edge gives no speed: the fall starts from rest";
    float lastSpeed = 0;
    for (int i = 0; i < 200 && rig.physics->IsOnSurface() == false; ++i) {
        // Read before each step, so when the loop ends it holds the speed from before the landing
        // step, which is the one the event must report.
        lastSpeed = rig.physics->VerticalSpeed();
        Steps(rig, 1);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].first);
    EXPECT_FLOAT_EQ(seen[1].second, lastSpeed) << "subscribers read the speed before gravity zeroes it";
    // A fall of about 1.5 units ends at roughly 5.4 units a second, so the bound only rules out a
    // speed that was already reset.
    EXPECT_LT(seen[1].second, -1.0f);
    // Resting 0.05 below the top keeps the surface well within the ray's reach: it starts at 1.95
    // and is 2.05 long, so the next step finds the road again.
    EXPECT_NEAR(rig.body->WorldPosition().y, -0.05f, 1e-4f);
    EXPECT_FLOAT_EQ(rig.physics->VerticalSpeed(), 0.0f);
}

TEST(PlayerPhysics, GravityAcceleratesByGravityScaleAndAJumpHoldsTheSpeedAtZero) {
    PlayerRig rig;
    rig.physics->_gravityScale = 2;
    rig.body->SetLocalPosition({0, 20, 0});
    Steps(rig, 1);
    EXPECT_NEAR(rig.physics->VerticalSpeed(), -9.8f * 2 * 0.02f, 1e-5f);
    // The speed is updated before the position, so even the first step moves the body: 0.392 *
    // 0.02 = 0.00784 down.
    EXPECT_NEAR(rig.body->WorldPosition().y, 20 - 0.02f * 9.8f * 2 * 0.02f, 1e-4f);
    // Only the physics is told of a jump. The jump component runs no rise, so nothing else moves
    // the body and its height must stay exactly the same.
    rig.physics->ToggleJumpState(true);
    const float y = rig.body->WorldPosition().y;
    Steps(rig, 3);
    EXPECT_FLOAT_EQ(rig.physics->VerticalSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(rig.body->WorldPosition().y, y) << "the jump, not gravity, moves the body";
    rig.physics->ToggleJumpState(false);
    Steps(rig, 1);
    EXPECT_NEAR(rig.physics->VerticalSpeed(), -9.8f * 2 * 0.02f, 1e-5f) << "the fall after a jump starts from rest";
}

TEST(PlayerPhysics, ASnatchDivesAtExactlyDashSpeedEvenWhenItBeganWhileTheSpeedWasHeld) {
    struct Case {
        const char* name;
        bool jumpingWhenTheSnatchStarts;
    };
    for (const Case c : {Case{"from a fall", false}, Case{"from a held jump", true}}) {
        PlayerRig rig;
        rig.body->SetLocalPosition({0, 30, 0});
        Steps(rig, 5);
        if (c.jumpingWhenTheSnatchStarts) {
            rig.physics->ToggleJumpState(true);
            Steps(rig, 1);
        }
        rig.physics->ToggleSnatchState(true);
        Steps(rig, 1);  // a held step may zero the speed the snatch set
        rig.physics->ToggleJumpState(false);
        for (int i = 0; i < 10; ++i) {
            const float y = rig.body->WorldPosition().y;
            Steps(rig, 1);
            // A dive has a constant speed, to which gravity adds nothing. At a dashSpeed of 20
            // each step covers 0.4, so ten steps use 4 of the 30 units and the body stays in the
            // air.
            EXPECT_FLOAT_EQ(rig.physics->VerticalSpeed(), -rig.data.dashSpeed) << c.name;
            EXPECT_NEAR(y - rig.body->WorldPosition().y, rig.data.dashSpeed * 0.02f, 1e-4f) << c.name;
        }
    }
}

TEST(PlayerPhysics, ABodyUpToTwoUnitsBelowTheTopIsFoundAndLiftedOntoIt) {
    PlayerRig rig;
    rig.body->SetLocalPosition({0, 3, 0});
    Steps(rig, 1);
    ASSERT_FALSE(rig.physics->IsOnSurface());
    // The ray starts 2 above the body, here at 0.1, still over the road's top at 0. From -2.1 it
    // would start below the top.
    rig.body->SetLocalPosition({0, -1.9f, 0});
    Steps(rig, 1);
    EXPECT_TRUE(rig.physics->IsOnSurface());
    EXPECT_NEAR(rig.body->WorldPosition().y, -0.05f, 1e-4f);
}

TEST(PlayerPhysics, PoolContactDecidesSurfaceAndTheDerivedPoolProperties) {
    struct Case {
        const char* name;
        bool solid;
        float bodyZ;  // along the pool, which spans 10..20 with nonDrownBounds 0.5
        bool onSurface, inObleck;
        float drownSpeed, speedFactor;
    };
    // A liquid pool carries the body within nonDrownBounds of its ends: 10.3 is 0.3 from the end
    // at 10 and counts as surface, while 15 sinks. Where the body does not sink, the pool's own
    // values are replaced by a drown speed of 0 and a factor of 1.
    const Case cases[] = {
        {"solid, mid-pool", true, 15, true, false, 0, 1},
        {"liquid, mid-pool", false, 15, false, true, -0.7f, 0.4f},
        {"liquid, end zone", false, 10.3f, true, false, 0, 1},
    };
    for (const auto& c : cases) {
        // The road stops at 5, before the pool begins at 10, so whatever surface is reported comes
        // from the pool.
        PlayerRig rig({.road = {{-5, 5}}});
        auto& pool = rig.AddPool({0, -1, 15}, {4, 2, 10});
        rig.root->SetLocalPosition({0, 0, c.bodyZ});
        rig.follower->SetEnabled(false);  // keep the root where the case puts it
        rig.body->SetLocalPosition({0, 0, 0});
        Steps(rig, 1);
        pool._isSolid = c.solid;
        pool._drownSpeed = -0.7f;
        pool._speedFactor = 0.4f;
        pool._playerBody = rig.jump;
        pool.SetEnabled(false);  // the record as the case sets it, without the pool's own drowning step
        rig.physics->_obleck = &pool;
        Steps(rig, 1);
        EXPECT_EQ(rig.physics->IsOnSurface(), c.onSurface) << c.name;
        EXPECT_EQ(rig.physics->IsInObleck(), c.inObleck) << c.name;
        EXPECT_FLOAT_EQ(rig.physics->DrownSpeed(), c.drownSpeed) << c.name;
        EXPECT_FLOAT_EQ(rig.physics->ObleckSpeedFactor(), c.speedFactor) << c.name;
        if (c.inObleck) {
            EXPECT_FLOAT_EQ(rig.physics->VerticalSpeed(), 0.0f) << "sinking holds gravity";
        }
    }
}

TEST(PlayerPhysics, TheBodyEasesBackToThePathCentreUnlessRagdolled) {
    PlayerRig rig;
    rig.body->SetLocalPosition({1, 0, 0});
    Steps(rig, 1);
    EXPECT_NEAR(rig.body->LocalPosition().x, 1 - 5 * 0.02f, 1e-5f);
    Steps(rig, 1);
    // Each step removes 5 * 0.02 = 0.1 of the offset that is left, so 1 becomes 0.9 and then 0.81;
    // the sideways offset fades without crossing the centre.
    EXPECT_NEAR(rig.body->LocalPosition().x, 0.9f * 0.9f, 1e-5f);
    rig.ragdoll->EnableRagdoll();
    const float x = rig.body->LocalPosition().x;
    Steps(rig, 3);
    EXPECT_FLOAT_EQ(rig.body->LocalPosition().x, x);
}

TEST(PlayerPhysics, ThePointerMarkerGrowsUnderTheAirborneBodyOnlyDuringPlay) {
    PlayerRig rig;
    rig.marker->SetLocalScale(glm::vec3(0));
    rig.body->SetLocalPosition({0, 6, 0});
    // Without this the body would fall from 6 and land during the 60 steps below, and the marker
    // is shown only for an airborne body.
    rig.physics->ToggleJumpState(true);  // held in the air
    Steps(rig, 3);
    EXPECT_EQ(rig.marker->LocalScale(), glm::vec3(0)) << "it does not grow before play";
    rig.Play();
    Steps(rig, 1);
    EXPECT_NEAR(rig.marker->WorldPosition().y, 0.01f, 1e-5f) << "on the road below";
    // The full size is 0.5 across and 1 in y, and one step closes 10 * 0.02 = 0.2 of the gap: from
    // zero that gives 0.1 and 0.2.
    EXPECT_NEAR(rig.marker->LocalScale().x, 0.5f * 10 * 0.02f, 1e-5f);
    EXPECT_NEAR(rig.marker->LocalScale().y, 10 * 0.02f, 1e-5f);
    Steps(rig, 60);
    // After 61 steps the gap is 0.8 to the power of 61, about a millionth, so the growth is
    // complete within the tolerance.
    EXPECT_NEAR(rig.marker->LocalScale().x, 0.5f, 1e-3f);
    const glm::vec3 where = rig.marker->WorldPosition();
    // Touching a pool hides it, solid or not, and it shrinks where it was.
    rig.body->SetLocalPosition({0, 8, 0});
    auto& pool = rig.AddPool({0, -20, rig.body->WorldPosition().z}, {1, 1, 10});
    pool._playerBody = rig.jump;  // liquid and in bounds: sinking, so not on a surface
    rig.physics->_obleck = &pool;
    // The follower keeps moving the root during this step, so an unchanged marker position shows
    // that the marker is no longer placed under the body.
    Steps(rig, 1);
    EXPECT_NEAR(rig.marker->LocalScale().x, 0.5f * 0.8f, 1e-3f);
    EXPECT_EQ(rig.marker->WorldPosition(), where);
}

TEST(PlayerPhysics, WithoutAHitBelowTheMarkerHides) {
    PlayerRig rig({.road = {}});
    // With the road gone, the rig's water would be the next thing below the body; this far down it
    // is no longer a hit for the marker.
    rig.water->Object().SetLocalPosition({0, -500, 0});
    rig.Play();
    rig.marker->SetLocalScale({0.5f, 1, 0.5f});
    Steps(rig, 1);
    // Hiding eases toward zero at the same rate as growing: one step takes 0.2 of the size, so 0.5
    // becomes 0.4.
    EXPECT_NEAR(rig.marker->LocalScale().x, 0.4f, 1e-5f);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    // A file that can't be opened yields an empty string, which the npos assertions of the caller
    // then report.
    text << in.rdbuf();
    return text.str();
}

TEST(PlayerPhysics, FallingIntoTheWaterSoundsFailsThenRagdollsAndSplashesOnce) {
    // The road ends at 2 and the body is placed at z 6, so nothing lies between it and the water.
    PlayerRig rig({.road = {{-5, 2}}});
    rig.Play();
    const std::string tracePath = ::testing::TempDir() + "/water_fall_trace.jsonl";
    ASSERT_EQ(Trace::Open(tracePath), "");
    // Starts as true, so the later check for false also fails if the handler never runs.
    bool ragdolledWhenFailing = true;
    int fails = 0;
    rig.ui->OnStateChanged.Add([&](UIManager::State, UIManager::State to) {
        if (to != UIManager::State::Fail) return;
        ++fails;
        ragdolledWhenFailing = rig.ragdoll->IsRagdolled();
    });
    rig.body->SetLocalPosition({0, -4.9f, 6});  // origin + 2 is still above the water at -3
    Steps(rig, 1);
    EXPECT_EQ(fails, 0);
    // The tested point is now -5.1 + 2 = -3.1, just below the water at -3, where the position
    // before gave -2.9.
    rig.body->SetLocalPosition({0, -5.1f, 6});
    Steps(rig, 1);
    // The body stays under water for these steps, so a second detection would raise the counts
    // checked below.
    Steps(rig, 30);
    // The trace has to be closed before it is read, or lines still held in a buffer could be
    // missing from the file.
    ASSERT_EQ(Trace::Close(), "");
    EXPECT_EQ(fails, 1) << "the state stays Fail; the fall is not detected again";
    EXPECT_FALSE(ragdolledWhenFailing) << "the state changes before the ragdoll";
    EXPECT_TRUE(rig.ragdoll->IsRagdolled());
    const std::string trace = ReadAll(tracePath);
    std::remove(tracePath.c_str());
    // Events are written as they happen, so a smaller offset in the text means an earlier event;
    // the comparisons below rely on that.
    const auto fall = trace.find("\"water_fall\"");
    const auto sound = trace.find("\"WaterSplash\"");
    const auto ragdoll = trace.find("\"ragdoll\"");
    ASSERT_NE(fall, std::string::npos) << trace;
    ASSERT_NE(sound, std::string::npos) << trace;
    ASSERT_NE(ragdoll, std::string::npos) << trace;
    EXPECT_LT(fall, sound);
    EXPECT_LT(sound, ragdoll);
    // The search resumes one character after the first match, so it can find only a second fall.
    EXPECT_EQ(trace.find("\"water_fall\"", fall + 1), std::string::npos);
    const auto cause = trace.find(R"("event": "fail", "cause": "water")");
    ASSERT_NE(cause, std::string::npos) << trace;
    EXPECT_LT(cause, sound) << "traced with the fall, before its sound";
}

TEST(PlayerPhysics, TheWaterFallFailsFromEveryStateButFailAndARagdollOnlyLosesItsVerticalSpeed) {
    struct Case {
        const char* name;
        UIManager::State state;
        bool ragdolled;
        bool fails;
    };
    // The Fail row expects no ragdoll either: the whole reaction is skipped in that state, not
    // just the state change. For the last row the ragdoll is already on, and it must stay on.
    const Case cases[] = {
        {"start", UIManager::State::Start, false, true},
        {"win", UIManager::State::Win, false, true},
        {"fail", UIManager::State::Fail, false, false},
        {"process, ragdolled", UIManager::State::Process, true, true},
    };
    for (const auto& c : cases) {
        PlayerRig rig({.road = {}});
        Steps(rig, 1);  // the parts join the physics world in the first step
        rig.ui->SetCurentState(c.state);
        if (c.ragdolled) {
            rig.ragdoll->EnableRagdoll();
            // Each axis has its own value, so a stop of the whole velocity can be told from a stop
            // of y alone: x must stay near 1 while -4 goes to about 0.
            for (auto* part : rig.parts) part->SetVelocity({1, -4, 2});
        }
        int fails = 0;
        rig.ui->OnStateChanged.Add([&](UIManager::State, UIManager::State to) { fails += to == UIManager::State::Fail; });
        // Deep enough that the ragdoll's root bone, 0.9 above the body, is more than 2 below the water too.
        rig.body->SetLocalPosition({0, -6.5f, 0});
        Steps(rig, 1);
        EXPECT_EQ(fails, c.fails ? 1 : 0) << c.name;
        EXPECT_EQ(rig.ragdoll->IsRagdolled(), c.fails) << c.name;
        if (c.ragdolled) {
            // One physics step of gravity and buoyancy after the stop.
            for (auto* part : rig.parts) {
                EXPECT_NEAR(part->Velocity().x, 1, 0.05f) << c.name;
                // One gravity step adds about -0.2, which the tolerance of 0.5 allows for; the
                // original -4 would be far outside it.
                EXPECT_NEAR(part->Velocity().y, 0, 0.5f) << c.name;
            }
        }
    }
}

TEST(PlayerPhysics, WithoutWaterThereIsNoWaterFall) {
    PlayerRig rig({.road = {}, .water = false});
    rig.Play();
    // With the rig's usual water at -3, anything under -5 would count as a fall, so -50 would
    // certainly be detected if there were water.
    rig.body->SetLocalPosition({0, -50, 0});
    Steps(rig, 3);
    EXPECT_EQ(rig.ui->CurentState(), UIManager::State::Process);
    EXPECT_FALSE(rig.ragdoll->IsRagdolled());
}

TEST(Water, DefaultIsTheLastCreatedAndReadsEmptyOnceItsLevelIsGone) {
    Scene scene;
    auto& first = scene.CreateObject("first").AddComponent<Water>();
    auto& second = scene.CreateObject("second").AddComponent<Water>();
    EXPECT_EQ(Water::Default(), &second);
    // This destroys the component along with its object, so the reference called second must not
    // be used afterwards; the check reads only what Default returns.
    second.Object().DestroyImmediate();
    EXPECT_EQ(Water::Default(), nullptr) << "never the destroyed water, nor the older one";
    (void)first;
}

}  // namespace
}  // namespace oob
