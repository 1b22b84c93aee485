/*
 * Runs coroutine routines owned by components and checks when they resume, by game time, real time
 * or frame count, and when they stop. The Waiter component notes the clock each time one of its
 * routines wakes, so a test starts routines, advances the scene in fixed steps and reads the noted
 * times. A routine runs up to its first wait inside StartRoutine; after that only scene frames
 * move it on.
 */
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace oob {
namespace {

struct Waiter : Component {
    using Component::Component;
    // Shared by the routines of one component, so with two of them running it counts the wakes of
    // both.
    std::vector<double> wakes;
    Routine GameWait(double seconds, int times) {
        for (int i = 0; i < times; ++i) {
            co_await WaitSeconds{seconds};
            wakes.push_back(GetTime().gameTime);
        }
    }
    Routine RealWait(double seconds) {
        co_await WaitRealSeconds{seconds};
        wakes.push_back(GetTime().realTime);
    }
    Routine Frames() {
        // Noted once before and once after the wait, so the first entry shows that the routine
        // started at once and the second how many frames it waited.
        wakes.push_back(static_cast<double>(GetTime().frameCount));
        co_await NextFrame{};
        wakes.push_back(static_cast<double>(GetTime().frameCount));
    }
};

void Advance(Scene& scene, int frames, double dt = 0.1) {
    for (int i = 0; i < frames; ++i) scene.Frame(dt);
}

TEST(Routine, GameTimeWaitFollowsTimeScaleAndRealTimeWaitDoesNot) {
    Scene scene;
    auto& game = scene.CreateObject("g").AddComponent<Waiter>();
    auto& real = scene.CreateObject("r").AddComponent<Waiter>();
    scene.Frame(0.1);
    scene.GetTime().timeScale = 0.5;
    game.StartRoutine(game.GameWait(0.2, 1));
    real.StartRoutine(real.RealWait(0.2));
    Advance(scene, 2);
    EXPECT_TRUE(game.wakes.empty()) << "only 0.1 s of game time passed";
    ASSERT_EQ(real.wakes.size(), 1u);
    // Both waits end at 0.3 on their own clock, 0.1 from the first frame plus 0.2. Real time gets
    // there after two more frames, while game time at half speed needs four.
    EXPECT_NEAR(real.wakes[0], 0.3, 1e-9);
    Advance(scene, 2);
    ASSERT_EQ(game.wakes.size(), 1u);
    EXPECT_NEAR(game.wakes[0], 0.3, 1e-9);
    scene.GetTime().timeScale = 0;
    auto handle = game.StartRoutine(game.GameWait(0.1, 1));
    (void)handle;
    Advance(scene, 20);
    EXPECT_EQ(game.wakes.size(), 1u) << "frozen game time never wakes a game-time wait";
}

TEST(Routine, StartsAtOnceAndNextFrameResumesOneFrameLater) {
    Scene scene;
    auto& w = scene.CreateObject("w").AddComponent<Waiter>();
    scene.Frame(0.1);
    w.StartRoutine(w.Frames());
    ASSERT_EQ(w.wakes.size(), 1u);
    scene.Frame(0.1);
    ASSERT_EQ(w.wakes.size(), 2u);
    EXPECT_EQ(w.wakes[1], w.wakes[0] + 1);
}

TEST(Routine, ZeroWaitDoesNotSpinWithinAFrame) {
    Scene scene;
    auto& w = scene.CreateObject("w").AddComponent<Waiter>();
    // A wait of zero still suspends until the next frame. Three frames give three wakes, not all
    // hundred in the first.
    w.StartRoutine(w.GameWait(0, 100));
    Advance(scene, 3);
    EXPECT_EQ(w.wakes.size(), 3u);
}

TEST(Routine, StopOneStopAllAndNeverAfterDestruction) {
    Scene scene;
    auto& w = scene.CreateObject("w").AddComponent<Waiter>();
    auto first = w.StartRoutine(w.GameWait(0.1, 100));
    w.StartRoutine(w.GameWait(0.1, 100));
    Advance(scene, 1);
    // Both routines wake once per frame, which gives 2. With one stopped the next frame adds a
    // single wake, and after StopAllRoutines the count stays at 3.
    EXPECT_EQ(w.wakes.size(), 2u);
    w.StopRoutine(first);
    Advance(scene, 1);
    EXPECT_EQ(w.wakes.size(), 3u);
    w.StopAllRoutines();
    Advance(scene, 2);
    EXPECT_EQ(w.wakes.size(), 3u);

    auto& doomed = scene.CreateObject("d").AddComponent<Waiter>();
    doomed.StartRoutine(doomed.GameWait(0.1, 100));
    EXPECT_EQ(scene.GetRoutines().RunningCount(), 1u);
    // Destroying the object ends the routines of its components at once, without waiting for a
    // frame.
    doomed.Object().DestroyImmediate();
    EXPECT_EQ(scene.GetRoutines().RunningCount(), 0u);
    Advance(scene, 3);  // would crash or be caught by ASan if the routine resumed
}

TEST(Routine, ARoutineMayStartItsSuccessorAndEnd) {
    struct Looper : Component {
        using Component::Component;
        int runs = 0;
        Routine Loop() {
            ++runs;
            co_await WaitSeconds{0.2};
            // The successor runs to its own wait inside this call, and then the current routine
            // ends. The count of 1 at the end shows that finished routines are dropped and do not
            // pile up.
            StartRoutine(Loop());
        }
    };
    Scene scene;
    auto& l = scene.CreateObject("l").AddComponent<Looper>();
    l.StartRoutine(l.Loop());
    Advance(scene, 10);  // runs at 0, 0.2, ..., 1.0
    EXPECT_EQ(l.runs, 6);
    EXPECT_EQ(scene.GetRoutines().RunningCount(), 1u);
}

TEST(Routine, AWaitShowsWhenItEndsUntilTheRoutineStopsOrWaitsForAFrame) {
    Scene scene;
    auto& w = scene.CreateObject("w").AddComponent<Waiter>();
    scene.Frame(0.1);
    const RoutineHandle game = w.StartRoutine(w.GameWait(0.5, 2));
    const RoutineHandle real = w.StartRoutine(w.RealWait(0.25));
    const RoutineHandle frames = w.StartRoutine(w.Frames());
    // The end is a point on the clock the wait uses, not the time left: 0.1 + 0.5 = 0.6 in game
    // time, and 0.1 + 0.25 = 0.35 in real time. The fallback -1 turns a missing value into a
    // failed check instead of an exception.
    EXPECT_NEAR(scene.GetRoutines().WaitEnd(game).value_or(-1), 0.6, 1e-9);
    EXPECT_NEAR(scene.GetRoutines().WaitEnd(real).value_or(-1), 0.35, 1e-9);
    EXPECT_FALSE(scene.GetRoutines().WaitEnd(frames).has_value());
    Advance(scene, 5);
    // The first wait ended at 0.6 and the second is counted from there, hence 1.1.
    EXPECT_NEAR(scene.GetRoutines().WaitEnd(game).value_or(-1), 1.1, 1e-9) << "its second wait";
    EXPECT_FALSE(scene.GetRoutines().WaitEnd(real).has_value()) << "done";
    w.StopRoutine(game);
    EXPECT_FALSE(scene.GetRoutines().WaitEnd(game).has_value());
}

}  // namespace
}  // namespace oob
