/*
 * Checks how the player's speed, win and facing follow the game state, the physics and the path.
 * The lifecycle eases the speed toward a target each frame, the follower carries the root along
 * the path with it, and the win needs both the path's end and footing under the body. Speed tests
 * use whole frames of kDt, while facing tests use single fixed steps, because the expected shares
 * depend on the step length.
 */
#include "PlayerRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace oob {
namespace {

using test::PlayerRig;

// The share of the remaining speed gap closed in one frame. If kDt were 0.02, the share would be
// 0.1, and a target of 5 would give 0.5, then 0.95.
constexpr float kFactor = 5 * PlayerRig::kDt;

TEST(PlayerLifecycle, IsTheDefaultAndHoldsTheSpeedAtZeroOutsidePlay) {
    PlayerRig rig;
    EXPECT_EQ(&PlayerLifecycle::Default(), rig.lifecycle);
    // A speed other than zero is planted first, so the zero below shows that the lifecycle
    // overwrites it rather than that nobody ever set it.
    rig.follower->SetFollowSpeed(3);
    rig.Frames(1);
    EXPECT_EQ(rig.lifecycle->Speed(), 0.0f) << "Start";
    rig.Play();
    rig.Frames(10);
    ASSERT_GT(rig.lifecycle->Speed(), 0.0f);
    rig.ui->SetCurentState(UIManager::State::Fail);
    rig.Frames(1);
    EXPECT_EQ(rig.lifecycle->Speed(), 0.0f) << "Fail stops at once";
}

TEST(PlayerLifecycle, DuringPlayTheSpeedApproachesItsTargetByFiveTimesTheFrameTime) {
    PlayerRig rig;
    rig.Frames(1);
    rig.Play();
    float expected = 0;
    for (int i = 0; i < 5; ++i) {
        rig.Frames(1);
        // The same recurrence kept by hand: each frame closes kFactor of the gap that is left, so
        // the steps shrink and the target is not overshot.
        expected += (rig.data.playerSpeed - expected) * kFactor;
        EXPECT_NEAR(rig.lifecycle->Speed(), expected, 1e-5f) << i;
    }
    EXPECT_GT(rig.root->WorldPosition().z, 0.0f) << "the follower carries the root";
}

TEST(PlayerLifecycle, SnatchStopsAtOnceWhileSinkingAndRagdollSlowDownSmoothly) {
    struct Case {
        const char* name;
        bool cut;  // to 0 at once, else eased toward 0
    };
    const Case cases[] = {{"snatching", true}, {"sinking", false}, {"ragdolled", false}};
    for (const auto& c : cases) {
        PlayerRig rig;
        rig.Frames(1);
        rig.Play();
        rig.Frames(30);
        const float before = rig.lifecycle->Speed();
        ASSERT_GT(before, 1.0f);
        // Made a std::string so that the comparisons below look at the text; comparing two const
        // char pointers would compare addresses.
        const std::string name = c.name;
        if (name == "snatching") {
            rig.lifecycle->isSnatching = true;
        } else if (name == "sinking") {
            // The root has moved along the path by now, so the pool is centred on the body's
            // current z. Its 20 units of length keep the body away from the ends, where a liquid
            // pool carries it.
            auto& pool = rig.AddPool({0, -1, rig.body->WorldPosition().z}, {4, 2, 20});
            pool._playerBody = rig.jump;
            rig.physics->_obleck = &pool;
        } else {
            rig.ragdoll->EnableRagdoll();
        }
        rig.Frames(1);
        if (c.cut) {
            EXPECT_EQ(rig.lifecycle->Speed(), 0.0f) << c.name;
            rig.lifecycle->isSnatching = false;
            rig.Frames(1);
            EXPECT_NEAR(rig.lifecycle->Speed(), rig.data.playerSpeed * kFactor, 1e-5f) << "ramps up again from 0";
        } else {
            // With a target of 0, one frame leaves 1 - kFactor of the speed: at a factor of 0.1, a
            // speed of 4 drops to 3.6.
            EXPECT_NEAR(rig.lifecycle->Speed(), before * (1 - kFactor), 1e-4f) << c.name;
        }
    }
}

TEST(PlayerLifecycle, WinsOnceOnTheFirstStepStandingAtTheEnd) {
    // The road runs on to 10, well past the path's end at 3, so there is ground to land on where
    // the follower stops.
    PlayerRig rig({.pathLength = 3, .road = {{-5, 10}}});
    rig.Frames(1);
    rig.Play();
    std::vector<std::string> order;
    rig.lifecycle->OnWin.Add([&] {
        order.push_back("OnWin");
        // Still Process for camera and UI alike: OnWin comes first, then the camera turns, then
        // the UI state changes.
        EXPECT_EQ(rig.cameras->CurentState(), CameraSystem::State::Process);
        EXPECT_EQ(rig.ui->CurentState(), UIManager::State::Process);
    });
    rig.ui->OnStateChanged.Add([&](UIManager::State, UIManager::State to) {
        if (to != UIManager::State::Win) return;
        order.push_back("state");
        EXPECT_EQ(rig.cameras->CurentState(), CameraSystem::State::Win) << "the camera turns first";
    });
    rig.body->SetLocalPosition({0, 10, 0});  // reaches the end in the air
    // A fall from 10 units lasts about 1.4 s, and the follower must finish its 3 units within it.
    // The frame limit makes a follower that never arrives fail the assertion instead of looping
    // forever.
    for (int i = 0; i < 300 && rig.follower->Progress() < 1.0; ++i) rig.Frames(1);
    ASSERT_EQ(rig.follower->Progress(), 1.0);
    ASSERT_FALSE(rig.physics->IsOnSurface());
    EXPECT_TRUE(order.empty()) << "no win in the air";
    for (int i = 0; i < 300 && !rig.physics->IsOnSurface(); ++i) rig.Frames(1);
    // The win test may run before the landing step's surface test within the same step.
    if (order.empty()) rig.scene.Frame(PlayerRig::kStep);
    EXPECT_EQ(order, (std::vector<std::string>{"OnWin", "state"}));
    rig.Frames(30);
    EXPECT_EQ(order.size(), 2u) << "the win fires once";
    EXPECT_EQ(rig.follower->Progress(), 1.0);
}

TEST(PlayerLifecycle, TheEndOnASolidPoolWins) {
    PlayerRig rig({.pathLength = 3, .road = {}});
    // The pool spans z from -2 to 8 and so covers the whole path. With no road in the rig, it is
    // the only footing.
    auto& pool = rig.AddPool({0, -1, 3}, {4, 2, 10});
    pool._isSolid = true;
    rig.physics->_obleck = &pool;
    rig.Frames(1);
    rig.Play();
    bool won = false;
    rig.lifecycle->OnWin.Add([&] { won = true; });
    rig.Seconds(3);
    EXPECT_TRUE(won);
}

float Yaw(glm::quat q) {
    // Turns the local forward axis +Z and measures it in the ground plane: 0 faces +Z, and
    // positive angles lean toward +X. A turn of 0.7 about Y gives (sin 0.7, cos 0.7) and so 0.7
    // again.
    const glm::vec3 forward = q * glm::vec3(0, 0, 1);
    return std::atan2(forward.x, forward.z);
}

TEST(PlayerLifecycle, TheBodyFacesTheCameraOutsidePlayThePathDuringItAndKeepsItsTurnOnFail) {
    PlayerRig rig;
    const glm::vec3 d = Camera::Main()->Object().WorldPosition() - rig.body->WorldPosition();
    const float toCamera = std::atan2(d.x, d.z);
    rig.scene.Frame(PlayerRig::kStep);
    // The body starts at yaw 0 and covers 10 * 0.02 = 0.2 of the way: for a camera at yaw 3 that
    // is 0.6.
    EXPECT_NEAR(Yaw(rig.body->LocalRotation()), toCamera * 10 * 0.02f, 0.02f) << "one step of factor 10h";
    rig.Seconds(3);
    EXPECT_NEAR(Yaw(rig.body->LocalRotation()), toCamera, 1e-3f);
    rig.Play();
    rig.scene.Frame(PlayerRig::kStep);
    // The path's yaw is 0, and the factor during play is 30, so one step removes 0.6 of the turn
    // and leaves 0.4 of it.
    EXPECT_NEAR(Yaw(rig.body->LocalRotation()), toCamera * (1 - 30 * 0.02f), 0.03f);
    // An angle that is neither the camera's nor the path's, so a turn toward either would show
    // after Fail.
    rig.body->SetLocalRotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0)));
    rig.ui->SetCurentState(UIManager::State::Fail);
    rig.Seconds(1);
    EXPECT_NEAR(Yaw(rig.body->LocalRotation()), 0.7f, 1e-5f);
}

// Content may carry a bare player root (a stand-in level passes the check): it holds still, it does not crash.
TEST(PlayerLifecycle, ARootWithoutItsBodyHoldsStillThroughPlay) {
    PlayerRig rig;
    auto& bare = rig.scene.CreateObject("Bare Player", rig.level);
    auto& follower = bare.AddComponent<PathFollower>();
    // With a path set, the follower could move if it were given a speed, so zero progress shows
    // that the lifecycle gives it none.
    follower.path = rig.path;
    bare.AddComponent<PlayerLifecycle>();
    rig.Frames(2);
    rig.Play();
    rig.Frames(30);
    EXPECT_EQ(follower.FollowSpeed(), 0.0f);
    EXPECT_EQ(follower.Progress(), 0.0);
}

}  // namespace
}  // namespace oob
