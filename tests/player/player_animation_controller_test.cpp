// The animation controller on the test rig with the shipped character below the body: idle queues before
// the run and after a win, the loop clip from the body's state, once clips that hold the loop selection
// off for 0.1 s, the jump starts alternating between their two lists, the drown taps, the dash pose
// picked per press, the speed from the pool depth, and an "anim" trace event per started clip.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "PlayerRig.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Skeleton.h"
#include "platform/core/Trace.h"
#include "player/PlayerAnimationController.h"

namespace oob {
namespace {

using test::PlayerRig;
using test::RigOptions;

std::vector<PlayerClip> Clips(std::initializer_list<const char*> names) {
    std::vector<PlayerClip> clips;
    for (const char* name : names) clips.push_back({name});
    return clips;
}

// The rig with the shipped character, its AnimationPlayer and the controller authored as the player
// template authors them.
struct AnimatedRig {
    explicit AnimatedRig(std::vector<PlayerClip> armsUp = Clips({"DrownArmsUp1", "DrownArmsUp2"}),
                         RigOptions options = {})
        : rig(WithSnatch(std::move(options))) {
        CharacterFileError error;
        auto model = CharacterModel::Load(OOBLECK_SOURCE_CONTENT "/characters/player.glb", &error);
        EXPECT_TRUE(model) << error.message;
        {
            Scene::Build build(rig.scene);
            auto& holder = rig.scene.CreateObject("Character", rig.body);
            holder.AddComponent<Skeleton>().character = model;
            player = &holder.AddComponent<AnimationPlayer>();
            controller = &rig.body->AddComponent<PlayerAnimationController>();
            controller->_idleStartAnim = Clips({"Idle", "IdleLookAround"});
            controller->_idleWinAnim = Clips({"WinCheer", "WinDance"});
            controller->_drownJumpArmsUp = std::move(armsUp);
            controller->_dashPoseAnim = Clips({"DashPose1", "DashPose2"});
            controller->_runAnim = {"Run"};
            controller->_fallAnim = {"Fall"};
            controller->_drownAnim = {"Drown"};
            controller->_drownJumpArmsDown = {"DrownArmsDown"};
            controller->_landAnim = {"Land"};
            controller->_jumpStartAnim = Clips({"JumpStart1Mirror", "JumpStart2Mirror"});
            controller->_jumpStartAnimMiror = Clips({"JumpStart1", "JumpStart2"});
        }
        player->OnClipStarted.Add([this](const std::string& clip) { started.push_back(clip); });
        rig.scene.RunFirstEnabled();
    }
    std::string Current() const { return player->Current() ? player->Current()->Clip().name : ""; }
    // On the road, in Process, with the run playing.
    void Run() {
        rig.Frames(5);
        rig.Play();
        rig.Frames(5);
    }

    static RigOptions WithSnatch(RigOptions options) {
        options.snatch = true;
        return options;
    }

    PlayerRig rig;
    AnimationPlayer* player = nullptr;
    PlayerAnimationController* controller = nullptr;
    std::vector<std::string> started;
};

bool In(const std::string& clip, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (clip == name) return true;
    return false;
}

TEST(PlayerAnimationController, BeforeTheRunTheStartIdleQueueDrawsClipAfterClip) {
    AnimatedRig a;
    a.rig.Seconds(9);  // several idle clips long
    ASSERT_GE(a.started.size(), 3u);
    for (const std::string& clip : a.started) EXPECT_TRUE(In(clip, {"Idle", "IdleLookAround"})) << clip;
    // Entering Process: the loop selection replaces the idle clip on the first frame.
    a.rig.Play();
    a.rig.Frames(1);
    EXPECT_EQ(a.Current(), "Run");
    const std::size_t count = a.started.size();
    a.rig.Seconds(6);
    EXPECT_EQ(a.started.size(), count) << "the run goes on; no idle clip comes back";
    EXPECT_EQ(a.Current(), "Run");
}

TEST(PlayerAnimationController, JumpStartsHoldTheLoopOffThenFallAndLandingFollow) {
    AnimatedRig a;
    a.Run();
    a.started.clear();
    a.rig.Hold(true);
    a.rig.Frames(1);
    a.rig.Hold(false);
    ASSERT_FALSE(a.started.empty());
    EXPECT_TRUE(In(a.started[0], {"JumpStart1", "JumpStart2"})) << "the first jump takes the Miror list";
    EXPECT_FALSE(a.controller->IsUpdateActive());
    a.rig.Seconds(0.15);
    EXPECT_TRUE(a.controller->IsUpdateActive());
    EXPECT_EQ(a.Current(), "Fall");
    // Down again: the landing, then the run.
    for (int i = 0; i < 200 && a.Current() != "Land"; ++i) a.rig.Frames(1);
    EXPECT_EQ(a.Current(), "Land");
    a.rig.Seconds(0.2);
    EXPECT_EQ(a.Current(), "Run");
}

TEST(PlayerAnimationController, JumpStartsAlternateBetweenTheTwoLists) {
    AnimatedRig a;
    a.Run();
    std::vector<bool> mirrored;
    for (int jump = 0; jump < 4; ++jump) {
        a.started.clear();
        a.rig.Hold(true);
        a.rig.Frames(1);
        a.rig.Hold(false);
        ASSERT_FALSE(a.started.empty()) << "jump " << jump;
        mirrored.push_back(a.started[0].ends_with("Mirror"));
        for (int i = 0; i < 300 && !(a.rig.physics->IsOnSurface() && a.controller->IsUpdateActive()); ++i)
            a.rig.Frames(1);
        a.rig.Seconds(0.5);
    }
    EXPECT_EQ(mirrored, (std::vector<bool>{false, true, false, true}));
}

TEST(PlayerAnimationController, OnceClipsWaitForTheStateTheyNeed) {
    struct Case {
        const char* name;
        bool process;
        std::function<void(AnimatedRig&)> raise;
        const char* expected;  // nullptr: nothing new starts
    };
    const Case cases[] = {
        {"a pool landing while not falling", true,
         [](AnimatedRig& a) { a.rig.physics->OnObleckTouch.Raise(); }, nullptr},
        {"a soft surface contact", true,
         [](AnimatedRig& a) { a.rig.physics->OnSurfaceContactChanged.Raise(true); }, nullptr},
        {"a jump before the run", false, [](AnimatedRig& a) { a.rig.jump->OnJump.Raise(); }, nullptr},
        {"a drown tap", true, [](AnimatedRig& a) { a.rig.physics->OnObleckDrowJump.Raise(); }, "DrownArmsUp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedRig a;
        if (c.process) a.Run();
        a.started.clear();
        c.raise(a);
        if (!c.expected) {
            EXPECT_TRUE(a.started.empty()) << a.started.front();
            EXPECT_TRUE(a.controller->IsUpdateActive());
        } else {
            ASSERT_EQ(a.started.size(), 1u);
            EXPECT_TRUE(a.started[0].starts_with(c.expected)) << a.started[0];
        }
    }
}

TEST(PlayerAnimationController, DrownTapsNeedTwoArmsUpClips) {
    for (std::size_t count : {0u, 1u, 2u}) {
        SCOPED_TRACE(count);
        std::vector<PlayerClip> armsUp = Clips({"DrownArmsUp1", "DrownArmsUp2"});
        armsUp.resize(count);
        AnimatedRig a(armsUp);
        a.Run();
        a.started.clear();
        a.rig.physics->OnObleckDrowJump.Raise();
        EXPECT_EQ(a.started.size(), count >= 2 ? 1u : 0u);
        EXPECT_EQ(a.controller->IsUpdateActive(), count < 2);
    }
}

TEST(PlayerAnimationController, AOnceClipStartedWhileAnotherBlocksReplacesIt) {
    AnimatedRig a;
    a.Run();
    a.controller->PlayOnceAnim({"Land"}, 0.1f, 0);
    a.rig.Seconds(0.05);
    a.controller->PlayOnceAnim({"JumpStart1"}, 0.1f, 0);
    a.rig.Seconds(0.0667);  // 0.117 s after the first, 0.067 after the second
    EXPECT_FALSE(a.controller->IsUpdateActive());
    EXPECT_EQ(a.Current(), "JumpStart1");
    a.rig.Seconds(0.05);
    EXPECT_TRUE(a.controller->IsUpdateActive());
    EXPECT_EQ(a.Current(), "Run");
}

TEST(PlayerAnimationController, AWinPlaysTheWinQueueAndAFailRequestsNothingNew) {
    {
        AnimatedRig a;
        a.Run();
        a.started.clear();
        a.rig.ui->SetCurentState(UIManager::State::Win);
        a.rig.Seconds(4);
        ASSERT_GE(a.started.size(), 2u) << "the queue goes on after the first win clip";
        for (const std::string& clip : a.started) EXPECT_TRUE(In(clip, {"WinCheer", "WinDance"})) << clip;
    }
    AnimatedRig a;
    a.Run();
    a.rig.ui->SetCurentState(UIManager::State::Fail);
    a.started.clear();
    a.rig.Seconds(2);
    EXPECT_TRUE(a.started.empty());
    EXPECT_EQ(a.Current(), "Run");
}

TEST(PlayerAnimationController, APressPicksADashPoseAndTheSpeedFollowsThePoolDepth) {
    AnimatedRig a;
    a.Run();
    std::set<int> picked;
    for (int press = 0; press < 24; ++press) {
        a.rig.Hold(true);
        a.rig.Frames(1);
        a.rig.Hold(false);
        a.rig.Frames(1);
        picked.insert(a.controller->DashAnimId());
    }
    EXPECT_EQ(picked, (std::set<int>{0, 1}));
    EXPECT_FLOAT_EQ(a.player->Speed(), a.rig.physics->ObleckSpeedFactor());
}

// The dash pose comes first in the loop selection, but only while the snatch control's release step runs
// and a snatch is loaded; otherwise the row the body's state picks.
TEST(PlayerAnimationController, ALoadedSnatchShowsTheDashPoseOnlyWhileItsReleaseStepRuns) {
    struct Case {
        const char* name;
        float chargeSeconds;
        bool waitForLoad;  // else the charge is still running when the selection is read
        bool land;         // on the road before the charge could complete
        bool inPool;
        bool snatchUpdate;
        const char* expected;  // nullptr: the dash pose picked at the latest press
        float fade;
    };
    // A landing or a pool touch stops a charge that outlasts the jump, so a snatch loads only in the air.
    const Case cases[] = {
        {"loaded in the air", 0.3f, true, false, false, true, nullptr, 0.1f},
        {"loaded in the air, release step off", 0.3f, true, false, false, false, "Fall", 2.0f},
        {"charging in the air", 0.3f, false, false, false, true, "Fall", 2.0f},
        {"charge stopped by the landing", 1.5f, true, true, false, true, "Run", 0.3f},
        {"charge stopped on touching a pool", 1.5f, true, false, true, true, "Drown", 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedRig a;
        a.rig.data.jumpOnClik = true;  // one press, one jump
        a.rig.snatch->_snatchActivationTime = c.chargeSeconds;
        a.Run();
        a.rig.Hold(true);  // held throughout, so nothing releases the snatch
        a.rig.Frames(1);
        ASSERT_TRUE(a.rig.jump->IsInJump());
        if (c.land) {
            for (int i = 0; i < 5 || (i < 200 && !a.rig.physics->IsOnSurface()); ++i) a.rig.Frames(1);
            ASSERT_TRUE(a.rig.physics->IsOnSurface());
        } else {
            a.rig.Frames(5);
            ASSERT_FALSE(a.rig.physics->IsOnSurface());
        }
        if (c.inPool) {
            auto& pool = a.rig.AddPool({0, -1, a.rig.body->WorldPosition().z}, {4, 2, 10});
            a.rig.scene.RunFirstEnabled();
            pool._playerBody = a.rig.jump;
            bool isFall = false, isSnatch = false;
            a.rig.physics->ToggleObleckState(true, pool, isFall, isSnatch);
            ASSERT_TRUE(a.rig.physics->IsInObleck());
        }
        if (c.waitForLoad) {
            for (int i = 0; i < 200 && !a.rig.snatch->IsSnatchLoaded(); ++i) a.rig.Frames(1);
        }
        const bool loads = c.waitForLoad && !c.land && !c.inPool;
        ASSERT_EQ(a.rig.snatch->IsSnatchLoaded(), loads);
        a.rig.snatch->SetEnabled(c.snatchUpdate);  // as the first tutorial switches it
        const std::string expected =
            c.expected ? c.expected : a.controller->_dashPoseAnim[std::size_t(a.controller->DashAnimId())].name;
        float fade = -1;
        EXPECT_EQ(a.controller->GetLoopAnim(fade).name, expected);
        EXPECT_FLOAT_EQ(fade, c.fade);
        a.rig.Frames(2);  // a once clip's hold may end within the first
        EXPECT_EQ(a.controller->CurrentLoopAnim().name, expected);
        if (a.controller->IsUpdateActive()) {
            EXPECT_EQ(a.Current(), expected) << "the selection is played";
        }
    }
}

// The pose follows the latest press, also while a loaded snatch is shown. The road ends soon after the
// start and the water is far below, so the body stays in the air with its snatch loaded.
TEST(PlayerAnimationController, TheDashPoseShownIsTheOnePickedAtTheLatestPress) {
    AnimatedRig a(Clips({"DrownArmsUp1", "DrownArmsUp2"}), {.road = {{-5, 2}}, .waterHeight = -200});
    a.rig.data.jumpOnClik = true;
    a.rig.snatch->_snatchActivationTime = 0.2f;
    a.Run();
    a.rig.Hold(true);
    for (int i = 0; i < 60 && !a.rig.snatch->IsSnatchLoaded(); ++i) a.rig.Frames(1);
    ASSERT_TRUE(a.rig.snatch->IsSnatchLoaded());
    a.rig.Frames(1);
    std::set<std::string> shown;
    for (int press = 0; press < 16; ++press) {
        // A press in the air starts no jump; the release in between would dive, so the test presses
        // through the input alone and keeps the snatch loaded by switching its release step off then.
        a.rig.snatch->SetEnabled(false);
        a.rig.Hold(false);
        a.rig.Frames(1);
        a.rig.Hold(true);
        a.rig.Frames(1);
        a.rig.snatch->SetEnabled(true);
        a.rig.Frames(1);
        ASSERT_TRUE(a.rig.snatch->IsSnatchLoaded());
        const std::string picked =
            a.controller->_dashPoseAnim[std::size_t(a.controller->DashAnimId())].name;
        EXPECT_EQ(a.controller->CurrentLoopAnim().name, picked);
        shown.insert(a.controller->CurrentLoopAnim().name);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"DashPose1", "DashPose2"}));
}

TEST(PlayerAnimationController, EveryStartedClipIsAnAnimTraceEvent) {
    const std::string path = ::testing::TempDir() + "/anim_trace.jsonl";
    ASSERT_EQ(Trace::Open(path), "");
    {
        AnimatedRig a;
        a.Run();
        a.rig.Hold(true);
        a.rig.Frames(1);
        a.rig.Hold(false);
        a.rig.Seconds(0.5);
        ASSERT_EQ(Trace::Close(), "");
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        std::size_t events = 0;
        for (std::size_t at = text.str().find("\"anim\""); at != std::string::npos;
             at = text.str().find("\"anim\"", at + 1))
            ++events;
        EXPECT_EQ(events, a.started.size()) << text.str();
        for (const std::string& clip : a.started)
            EXPECT_NE(text.str().find("\"clip\": \"" + clip + "\""), std::string::npos) << clip;
    }
    std::remove(path.c_str());
}

// In a liquid pool every clip slows with the depth left below the body, and the exit jump out of it
// shows no jump-start clip.
TEST(PlayerAnimationController, InALiquidPoolTheSpeedFollowsTheDepthAndAnExitJumpPlaysNoJumpStart) {
    AnimatedRig a;
    a.rig.data.drownAcceleration = 1.2f;
    a.rig.data.maxDrownSpeed = 1.6f;
    a.Run();
    auto& pool = a.rig.AddPool({0, -1, a.rig.body->WorldPosition().z + 5}, {4, 2, 20});
    a.rig.scene.RunFirstEnabled();
    pool._playerBody = a.rig.jump;
    bool isFall = false, isSnatch = false;
    a.rig.physics->ToggleObleckState(true, pool, isFall, isSnatch);
    ASSERT_TRUE(a.rig.physics->IsInObleck());

    float last = 1;
    for (int i = 0; i < 3; ++i) {
        a.rig.Seconds(0.3);
        const float factor = a.rig.physics->ObleckSpeedFactor();
        EXPECT_LT(factor, last) << "deeper, slower";
        // Set in the controller's frame step; the pool's may come later in the frame and sink it further.
        EXPECT_NEAR(a.player->Speed(), factor, 0.02f);
        last = factor;
    }
    EXPECT_LT(last, 0.9f);
    a.started.clear();
    a.rig.jump->Jump();
    a.rig.Frames(2);
    for (const std::string& clip : a.started) EXPECT_FALSE(clip.starts_with("JumpStart")) << clip;
}

// Each idle clip's end draws the next one. Drawing the same clip again continues its state, so a handler
// added per draw would pile up on it: an hour on the start screen, hundreds of handlers and every
// end starting several clips at once.
TEST(PlayerAnimationController, TheIdleQueueKeepsOneEndOfClipHandler) {
    AnimatedRig a;
    std::vector<long> startFrames;
    a.player->OnClipStarted.Add([&](const std::string&) { startFrames.push_back(a.rig.scene.GetTime().frameCount); });
    a.rig.Seconds(60);
    ASSERT_GE(startFrames.size(), 8u) << "several idle clips, some drawn more than once";
    std::size_t handlers = 0;
    for (const auto& state : a.player->States()) handlers += state->OnClipEnd.HandlerCount();
    EXPECT_EQ(handlers, 1u);
    for (std::size_t k = 1; k < startFrames.size(); ++k) {
        EXPECT_NE(startFrames[k], startFrames[k - 1]) << "two clips started in one frame";
    }
}

}  // namespace
}  // namespace oob
