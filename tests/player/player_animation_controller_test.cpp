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

std::vector<PlayerClip> Clips(std::initializer_list<const char*> names) {
    std::vector<PlayerClip> clips;
    for (const char* name : names) clips.push_back({name});
    return clips;
}

// The rig with the shipped character, its AnimationPlayer and the controller authored as the player
// template authors them.
struct AnimatedRig {
    explicit AnimatedRig(std::vector<PlayerClip> armsUp = Clips({"DrownArmsUp1", "DrownArmsUp2"})) {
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

}  // namespace
}  // namespace oob
