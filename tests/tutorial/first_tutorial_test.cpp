/*
 * Plays the first level through its guided tutorial and checks what pointer, controls, prompt and
 * time scale do at each stage. A run goes from guided sinking to the tap lesson, then through the
 * lead-in, the slow-down and the freeze to a held press that resumes time. The TutorialRun helpers
 * build on one another, so ReachFreeze passes through TapOut and ReachTapLesson, and a test starts
 * at the stage it needs. Each run builds its own game, while the UI, level and game data are
 * reached through Default(), so a changed setting there is put back at the end.
 */
#include <cmath>

#include "TutorialRun.h"
#include "game/GameData.h"
#include "player/PlayerSnatchControll.h"

namespace oob::test {
namespace {

using State = UIManager::State;

TEST(FirstTutorial, TheGuidedRunIgnoresThePointerUntilTheCharacterRestsAtThePoolsCentre) {
    TutorialRun run(TutorialRun::kFirstLevel);
    run.Play();
    for (OobleckSimulation* pool : run.Pools()) EXPECT_TRUE(pool->tutorialDeep) << pool->Object().Name();
    // Sinking speeds are negative, so this running minimum holds the fastest sinking seen so far.
    float slowest = 0;
    int frame = 0;
    for (; frame < 600 && !run.Tutorial()->IsControllable(); ++frame) {
        // A quick tap every tenth frame: a person who does not yet know the game.
        if (frame % 10 == 0) run.Press();
        // Pressed before one frame and released before the next, so the pointer is down for a
        // single frame in every ten.
        if (frame % 10 == 1) run.Release();
        run.Frames(1);
        // The body also covers the frame in which IsControllable() turns true, so the controls may
        // come on only after that frame.
        EXPECT_FALSE(run.Jump().IsEnabled()) << "frame " << frame;
        EXPECT_FALSE(run.LevelRoot().GetComponentInChildren<PlayerSnatchControll>()->IsEnabled());
        for (OobleckSimulation* pool : run.Pools()) EXPECT_FALSE(pool->controllable);
        // Taps ignored: the sinking only ever gets faster.
        EXPECT_LE(run.Body().DrownSpeed(), slowest + 1e-6f) << "frame " << frame;
        slowest = std::min(slowest, run.Body().DrownSpeed());
    }
    // The loop also ends after 600 frames, and this tells a real hand-over from running out of
    // frames.
    ASSERT_TRUE(run.Tutorial()->IsControllable());
    EXPECT_LT(slowest, 0) << "it sank";
    OobleckSimulation* pool = run.Pools().front();
    const float centre = pool->Object().WorldPosition().y;
    EXPECT_NEAR(run.Body().Object().WorldPosition().y, centre, 1e-4f) << "held at the tutorial depth";
    run.Frames(20);  // the prompt shrinks and comes back with the new text
    EXPECT_EQ(run.Prompt(), FirstTutorial::kTapText);
    EXPECT_TRUE(run.Jump().IsEnabled());
    EXPECT_TRUE(pool->controllable);
    EXPECT_EQ(UIManager::Default().CurentState(), State::Process) << "never drowns";
}

TEST(FirstTutorial, GettingOutLeadsInForOneAndAHalfSecondsThenSlowsToAStandstillInHalfASecondOfRealTime) {
    TutorialRun run(TutorialRun::kFirstLevel);
    run.TapOut();
    // TapOut runs one more frame after control is lost, so this start is slightly late; the
    // two-frame tolerance below allows for it.
    const double leadInStart = run.GetScene().GetTime().gameTime;
    // The lead-in: control is gone again, and time still runs at full speed.
    ASSERT_TRUE(run.FramesUntil([&] { return run.TimeScale() < 1; }, 200));
    EXPECT_NEAR(run.GetScene().GetTime().gameTime - leadInStart, 1.5, 2.0 / 60);
    EXPECT_FALSE(run.Jump().IsEnabled());
    // The slow-down: falling every frame, to exactly 0 after 0.5 s of real frames.
    const double slowStart = run.GetScene().GetTime().realTime - 1.0 / 60;
    double previous = run.TimeScale();
    // The one-second cap on real time ends the loop if the scale never reaches 0. It has to be
    // real time, because game time slows down along with the scale.
    while (run.TimeScale() > 0 && run.GetScene().GetTime().realTime - slowStart < 1) {
        run.Frames(1);
        EXPECT_LT(run.TimeScale(), previous);
        previous = run.TimeScale();
    }
    EXPECT_EQ(run.TimeScale(), 0);
    // Half a second is 30 frames. The start lies one frame back because the first slowed frame had
    // already run when FramesUntil returned.
    EXPECT_NEAR(run.GetScene().GetTime().realTime - slowStart, 0.5, 1.5 / 60);
    EXPECT_EQ(run.Prompt(), FirstTutorial::kJumpText);
    EXPECT_TRUE(run.Tutorial()->IsJumpTutorial());
    EXPECT_TRUE(run.Tutorial()->IsControllable());
}

TEST(FirstTutorial, TheFrozenGameRunsFramesButNoFixedStepsAndWaitsForAHoldOfHalfASecond) {
    TutorialRun run(TutorialRun::kFirstLevel);
    run.ReachFreeze();
    const glm::vec3 at = run.Body().Object().WorldPosition();
    const long frames = run.GetScene().GetTime().frameCount;
    const double gameTime = run.GetScene().GetTime().gameTime;
    run.Frames(60);
    EXPECT_EQ(run.GetScene().GetTime().frameCount, frames + 60);
    // Compared exactly, since at scale 0 a frame must add nothing at all to game time.
    EXPECT_EQ(run.GetScene().GetTime().gameTime, gameTime);
    EXPECT_EQ(run.Body().Object().WorldPosition(), at) << "no fixed step moved the character";

    // Presses shorter than half a second, again and again: each starts the count anew.
    for (int i = 0; i < 3; ++i) {
        // 27 frames are 0.45 s, just short of the half second. Three presses add up to 81 frames,
        // or 1.35 s, so a count carried over from press to press would resume the game here.
        run.Press();
        run.Frames(27);
        run.Release();
        run.Frames(10);
        EXPECT_EQ(run.TimeScale(), 0) << "press " << i;
        EXPECT_TRUE(run.Tutorial()->IsJumpTutorial());
    }

    run.Press();
    // 29 frames are 0.483 s, and the two after the check make 31 frames, or 0.517 s, so the half
    // second falls between the two checks.
    run.Frames(29);
    EXPECT_EQ(run.TimeScale(), 0) << "still waiting out the half second";
    run.Frames(2);
    EXPECT_GT(run.TimeScale(), 0);
    run.Release();  // once the resume has begun a release changes nothing
    double previous = run.TimeScale();
    // Starts at 1 because the frame that first showed a scale above 0 has already run.
    int rising = 1;
    while (run.TimeScale() < 1 && rising < 60) {
        run.Frames(1);
        EXPECT_GE(run.TimeScale(), previous);
        EXPECT_EQ(run.Prompt(), FirstTutorial::kJumpText);
        previous = run.TimeScale();
        ++rising;
    }
    EXPECT_EQ(run.TimeScale(), 1);
    EXPECT_NEAR(rising, 30, 1.5) << "half a second of real frames";
    EXPECT_FALSE(run.Tutorial()->IsJumpTutorial());
    EXPECT_TRUE(run.Tutorial()->IsTutorialTextFreeChange());
    EXPECT_TRUE(run.Jump().IsEnabled());
}

TEST(FirstTutorial, AfterTheLessonsThePromptFollowsTheSinking) {
    TutorialRun run(TutorialRun::kFirstLevel);
    run.ReachFreeze();
    run.Press();
    // The hold takes about 30 frames and the resume another 30, so 70 leaves a few to spare.
    run.Frames(70);
    ASSERT_TRUE(run.Tutorial()->IsTutorialTextFreeChange());
    FirstTutorial& tutorial = *run.Tutorial();
    // The handler is called directly, so the prompt is checked without steering the character into
    // a pool and out again.
    tutorial.HandlePlayerObleckTrigger(true);
    run.Frames(20);
    EXPECT_EQ(run.Prompt(), FirstTutorial::kTapText);
    tutorial.HandlePlayerObleckTrigger(false);
    run.Frames(20);
    EXPECT_EQ(run.Prompt(), FirstTutorial::kJumpText);
    EXPECT_EQ(run.TimeScale(), 1) << "no second lead-in once free";
    // 150 frames are 2.5 s, longer than the 1.5 s lead-in and the 0.5 s slow-down together, so a
    // second round would show up by now.
    run.Frames(150);
    EXPECT_EQ(run.TimeScale(), 1);
}

TEST(FirstTutorial, AWinOrAFailKeepsTheControlsOnOnceTheyWereHandedOver) {
    for (const State end : {State::Win, State::Fail}) {
        SCOPED_TRACE(ToString(end));
        TutorialRun run(TutorialRun::kFirstLevel);
        run.ReachTapLesson();
        // The state is set by hand during the tap lesson, when the controls have already been
        // handed over.
        UIManager::Default().SetCurentState(end);
        run.Frames(2);
        EXPECT_TRUE(run.Jump().IsEnabled());
        EXPECT_TRUE(run.LevelRoot().GetComponentInChildren<PlayerSnatchControll>()->IsEnabled());
    }
}

// A level replaced while the tutorial has time slowed or stopped must not leave the next level so:
// the tutorial's destruction kills both time-scale tweens and sets the time scale back to 1.
TEST(FirstTutorial, ReplacingTheLevelDuringASlowDownAFreezeOrAResumeLeavesTimeRunning) {
    enum class Phase { SlowingDown, Frozen, Resuming };
    enum class Replace { Restart, Next };
    struct Case {
        const char* what;
        Phase phase;
        Replace replace;
    };
    const Case cases[] = {
        {"restart while slowing down", Phase::SlowingDown, Replace::Restart},
        {"next level while slowing down (a win in the half second)", Phase::SlowingDown, Replace::Next},
        {"restart while frozen", Phase::Frozen, Replace::Restart},
        {"next level while frozen", Phase::Frozen, Replace::Next},
        {"restart while resuming", Phase::Resuming, Replace::Restart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TutorialRun run(TutorialRun::kFirstLevel);
        run.TapOut();
        // Stops partway down the slow-down, with the scale under 0.7 but the tween still running.
        ASSERT_TRUE(run.FramesUntil([&] { return run.TimeScale() < 0.7; }, 200));
        if (c.phase != Phase::SlowingDown) {
            ASSERT_TRUE(run.FramesUntil([&] { return run.TimeScale() == 0; }, 60));
        }
        if (c.phase == Phase::Resuming) {
            // The pointer stays down from here, and the 60 frames cover the half-second hold plus
            // the start of the rise.
            run.Press();
            ASSERT_TRUE(run.FramesUntil([&] { return run.TimeScale() > 0.2; }, 60));
        }
        // Makes sure the level really is replaced while time is slowed or stopped; at scale 1 the
        // case would prove nothing.
        ASSERT_LT(run.TimeScale(), 1);

        LevelManager& levels = LevelManager::Default();
        if (c.replace == Replace::Restart) levels.SelectLevel(levels.CurrentLevelIndex, false);
        if (c.replace == Replace::Next) levels.NextLevel();
        UIManager::Default().SetCurentState(State::Start);
        // No frame runs between the replacement and this check, so the scale has to be reset
        // within the calls above.
        EXPECT_EQ(run.TimeScale(), 1) << "at once";
        // The resuming case still has the pointer down.
        run.Release();
        // 90 frames are 1.5 s, three times the length of a half-second tween, so a surviving one
        // would have moved the scale by then.
        run.Frames(90);
        EXPECT_EQ(run.TimeScale(), 1) << "no tween of the old level drags it down again";
        EXPECT_EQ(run.StartPanelOpacity(), 1) << "the start screen fades in";
        EXPECT_EQ(levels.CurrentLevelIndex, c.replace == Replace::Restart ? 0 : 1);
    }
}

TEST(FirstTutorial, SwitchedOffTheLevelPlaysLikeAnyOther) {
    TutorialRun run(TutorialRun::kFirstLevel);
    GameData::Default().enableTutorial = false;
    // The level that came with the run was built with the tutorial on, so it is built again now
    // that the setting is off.
    LevelManager::Default().SelectLevel(0, false);
    run.Frames(1);
    EXPECT_EQ(run.Tutorial(), nullptr) << "removed itself";
    for (OobleckSimulation* pool : run.Pools()) {
        EXPECT_FALSE(pool->tutorialDeep);
        EXPECT_TRUE(pool->controllable);
    }
    run.Play();
    run.Frames(2);
    EXPECT_TRUE(run.Jump().IsEnabled()) << "the controls follow the game state";
    // Put back so that a later test reading the same GameData still gets its tutorial.
    GameData::Default().enableTutorial = true;
}

}  // namespace
}  // namespace oob::test
