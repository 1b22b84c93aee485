/*
 * Drives the player's jump control through simulated frames and checks when a jump starts, how
 * high and how long it rises, and what ends it. A test builds a rig, runs one step, enters play,
 * then changes the pointer or raises a physics event and steps again, because pointer input only
 * takes effect in a later step while raised events are handled at once. Looped cases get a fresh
 * rig, so no jump state leaks between them. Event counters are attached just before the part being
 * measured, so earlier jumps do not count.
 */
#include "PlayerRig.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

using test::PlayerRig;

// Frames of exactly one fixed step each, so a jump's tween advances 0.02 s a frame.
void Steps(PlayerRig& rig, int count) {
    for (int i = 0; i < count; ++i) rig.scene.Frame(PlayerRig::kStep);
}

TEST(PlayerJumpControll, OffUntilPlayThenOnlyWhilePlaying) {
    struct Case {
        UIManager::State to;
        bool enabled;
    };
    for (const Case c : {Case{UIManager::State::Win, false}, Case{UIManager::State::Fail, false}}) {
        PlayerRig rig;
        Steps(rig, 1);
        EXPECT_FALSE(rig.jump->IsEnabled());
        rig.Play();
        EXPECT_TRUE(rig.jump->IsEnabled());
        rig.ui->SetCurentState(c.to);
        EXPECT_EQ(rig.jump->IsEnabled(), c.enabled);
    }
    // A rig that never went through Play: it reaches Process from Win, which must leave the
    // control off.
    PlayerRig rig;
    Steps(rig, 1);
    rig.ui->SetCurentState(UIManager::State::Win);
    rig.ui->SetCurentState(UIManager::State::Process);
    EXPECT_FALSE(rig.jump->IsEnabled()) << "only Start to Process switches it on";
}

TEST(PlayerJumpControll, HoldingRisesByTheJumpHeightOverTheJumpDurationThenFalls) {
    PlayerRig rig;
    Steps(rig, 1);
    rig.Play();
    int jumps = 0;
    rig.jump->OnJump.Add([&] { ++jumps; });
    rig.Hold(true);
    const float start = rig.body->WorldPosition().y;
    Steps(rig, 1);
    EXPECT_TRUE(rig.jump->IsInJump());
    // Restarts while the body still counts as on a surface, each from the height reached.
    Steps(rig, 5);
    EXPECT_GT(jumps, 1);
    // The count is frozen here, once the body has left the surface, so that any later start shows
    // up as a difference.
    const int restarts = jumps;
    const float restartHeight = rig.body->WorldPosition().y;
    EXPECT_GT(restartHeight - start, 0.05f);
    // Adding 0.5 before the cast rounds to the nearest step; a duration of 0.3 s could otherwise
    // divide to just under 15 and be cut to 14.
    const int steps = static_cast<int>(rig.data.jumpDuration / PlayerRig::kStep + 0.5f);
    Steps(rig, steps + 2);
    EXPECT_EQ(jumps, restarts) << "no restart in the air";
    EXPECT_FALSE(rig.jump->IsInJump());
    // Only a lower bound: the last restart began above the starting height, so the peak may exceed
    // one jump height. The 0.1 allows for the fall that has already begun.
    EXPECT_GT(rig.body->WorldPosition().y, start + rig.data.jumpHeight - 0.1f);
    EXPECT_LT(rig.physics->VerticalSpeed(), 0.0f) << "falling once the rise is complete";
}

TEST(PlayerJumpControll, ReleasingStopsTheRiseAndTheBodyFallsFromRest) {
    struct Case {
        const char* name;
        bool jumpOnClik;
    };
    for (const Case c : {Case{"hold mode", false}, Case{"click mode", true}}) {
        PlayerRig rig;
        rig.data.jumpOnClik = c.jumpOnClik;
        Steps(rig, 1);
        rig.Play();
        rig.Hold(true);
        Steps(rig, 8);
        ASSERT_TRUE(rig.jump->IsInJump()) << c.name;
        rig.Hold(false);
        // The first step sees the release and ends the jump; the second applies one step of
        // gravity. A speed of exactly -0.196 then shows that no upward speed was carried over from
        // the rise.
        Steps(rig, 1);
        EXPECT_FALSE(rig.jump->IsInJump()) << c.name;
        Steps(rig, 1);
        EXPECT_NEAR(rig.physics->VerticalSpeed(), -9.8f * 0.02f, 1e-4f) << c.name << ": the fall starts from rest";
    }
}

TEST(PlayerJumpControll, ClickModeJumpsOnlyOnThePress) {
    PlayerRig rig;
    rig.data.jumpOnClik = true;
    Steps(rig, 1);
    rig.Play();
    int jumps = 0;
    rig.jump->OnJump.Add([&] { ++jumps; });
    rig.Hold(true);
    // Several held steps, because hold mode would restart the jump here while the body still
    // counts as on the surface.
    Steps(rig, 3);
    EXPECT_EQ(jumps, 1);
    rig.Hold(false);
    Steps(rig, 120);  // back on the road
    ASSERT_TRUE(rig.physics->IsOnSurface());
    rig.Hold(true);
    Steps(rig, 1);
    EXPECT_EQ(jumps, 2);
}

// A pool whose drowning step says the body may jump out; the body sinks in its middle.
OobleckSimulation& ExitReadyPool(PlayerRig& rig) {
    // Sets the exit state directly instead of playing out a drowning. The physics keeps a pointer
    // to this pool, which callers set to null to take the body out.
    auto& pool = rig.AddPool({0, -1, rig.body->WorldPosition().z}, {4, 2, 10});
    pool._playerBody = rig.jump;
    pool._exitJump = true;
    rig.physics->_obleck = &pool;
    return pool;
}

TEST(PlayerJumpControll, TheExitJumpRisesHigherForProportionallyLongerAndIgnoresTheRelease) {
    // With an empty road there is no ground to jump from, so the jump has to come from the pool's
    // exit state.
    PlayerRig rig({.road = {}});
    Steps(rig, 1);
    rig.Play();
    ExitReadyPool(rig);
    Steps(rig, 1);
    ASSERT_TRUE(rig.physics->IsObleckExitJump());
    rig.Hold(true);
    const float start = rig.body->WorldPosition().y;
    Steps(rig, 1);
    ASSERT_TRUE(rig.jump->IsObleckExitJump());
    rig.physics->_obleck = nullptr;  // out of the pool
    rig.Hold(false);
    // The factor 2 holds only while the exit height is twice the normal jump height; change either
    // height in the rig's data and this must follow.
    const int steps = static_cast<int>(rig.data.jumpDuration * 2 / PlayerRig::kStep + 0.5f);
    // One step of the rise has already run, so this stops two short of the end, and the four steps
    // below go two past it. For a 0.5 s jump that is 50 steps, checked after 48 and after 52.
    Steps(rig, steps - 3);
    EXPECT_TRUE(rig.jump->IsInJump()) << "twice the height lasts twice the duration; the release does not stop it";
    EXPECT_EQ(rig.lifecycle->Speed(), 0.0f) << "the exit jump is vertical";
    Steps(rig, 4);
    EXPECT_FALSE(rig.jump->IsInJump());
    EXPECT_NEAR(rig.body->WorldPosition().y, start + rig.data.jumpHeightObleckExit, 0.15f);
    EXPECT_TRUE(rig.jump->IsObleckExitJump()) << "only a pool touch or a punch clears it";
}

TEST(PlayerJumpControll, APunchDuringAnExitJumpClearsItSoTheRunGoesOn) {
    PlayerRig rig({.road = {}});
    Steps(rig, 1);
    rig.Play();
    ExitReadyPool(rig);
    rig.Hold(true);
    Steps(rig, 2);
    ASSERT_TRUE(rig.jump->IsObleckExitJump());
    rig.physics->_obleck = nullptr;
    rig.physics->OnPunch.Raise();
    EXPECT_FALSE(rig.jump->IsInJump());
    EXPECT_FALSE(rig.jump->IsObleckExitJump());
    rig.ui->SetCurentState(UIManager::State::Win);  // the punch is handled whatever the state
    rig.ui->SetCurentState(UIManager::State::Process);
    rig.physics->OnPunch.Raise();
    EXPECT_FALSE(rig.jump->IsObleckExitJump());
}

TEST(PlayerJumpControll, APoolTouchBouncesOnlyAHoldModeHoldAndAlwaysClearsTheExitFlag) {
    struct Case {
        const char* name;
        bool jumpOnClik, held;
        bool jumpsAgain;
    };
    const Case cases[] = {
        {"hold mode, held", false, true, true},
        {"hold mode, released", false, false, false},
        {"click mode, held", true, true, false},
    };
    for (const auto& c : cases) {
        PlayerRig rig;
        rig.data.jumpOnClik = c.jumpOnClik;
        Steps(rig, 1);
        rig.Play();
        // Started by a direct call, so that the released case has a jump behind it without any
        // press.
        rig.jump->Jump();
        Steps(rig, 2);
        rig.Hold(c.held);
        Steps(rig, 1);
        // With the update off, the held pointer cannot start a jump by itself, so one counted
        // below comes from the touch handler.
        rig.ui->SetCurentState(UIManager::State::Fail);  // handled with the update off too
        int jumps = 0;
        rig.jump->OnJump.Add([&] { ++jumps; });
        const float y = rig.body->WorldPosition().y;
        rig.physics->OnObleckTouch.Raise();
        EXPECT_EQ(jumps, c.jumpsAgain ? 1 : 0) << c.name;
        EXPECT_EQ(rig.jump->IsInJump(), c.jumpsAgain) << c.name;
        EXPECT_FALSE(rig.jump->IsObleckExitJump()) << c.name;
        if (c.jumpsAgain) {
            Steps(rig, 1);
            EXPECT_GT(rig.body->WorldPosition().y, y) << "a new rise from where it touched";
        }
    }
}

// While the first tutorial holds the game still (time scale 0) its frames go on and the controls stay
// switched on, but no fixed step runs: a held pointer must not start a jump, a charge or a dive.
TEST(PlayerJumpControll, NothingStartsWhileTimeStandsStill) {
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "a loaded snatch released" : "held on the ground");
        PlayerRig rig({.snatch = true});
        rig.data.jumpOnClik = loaded;  // click mode: one jump for one long press
        rig.snatch->_snatchActivationTime = 0.2f;
        Steps(rig, 1);
        rig.Play();
        if (loaded) {
            rig.Hold(true);
            // The cap of 30 steps, 0.6 s against a charge of 0.2 s, makes a charge that never
            // loads fail the assertion below instead of looping forever.
            for (int i = 0; i < 30 && !rig.snatch->IsSnatchLoaded(); ++i) Steps(rig, 1);
            ASSERT_TRUE(rig.snatch->IsSnatchLoaded());
        }
        int jumps = 0;  // each would begin a charge, the pointer being held
        rig.jump->OnJump.Add([&] { ++jumps; });
        // Time stops before the pointer changes, so the press or release falls entirely within
        // frozen frames.
        rig.scene.GetTime().timeScale = 0;
        if (loaded) {
            rig.Hold(false);
        } else {
            rig.Hold(true);
        }
        rig.Frames(20);
        EXPECT_EQ(jumps, 0);
        EXPECT_FALSE(rig.snatch->IsSnatching());
        if (!loaded) {
            // Shows that the hold was merely waiting: the same press, never repeated, starts the
            // jump in the first running frame.
            rig.scene.GetTime().timeScale = 1;
            rig.Frames(1);
            EXPECT_GT(jumps, 0) << "held on, the jump starts once time runs";
        }
    }
}

}  // namespace
}  // namespace oob
