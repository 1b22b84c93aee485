/*
 * Checks the glass level's prompt and the animated hand that answers the pointer. The prompt tests
 * go through the start button and level restarts, as a player would. The hand tests send the
 * pointer through the game but step the scene directly, which lets them choose the length of a
 * frame. Both rely on a few frames having run after a level is built before they look at it.
 */
#include "TutorialRun.h"
#include "game/GameData.h"
#include "platform/ui/Image.h"
#include "tutorial/SecondTutorial.h"
#include "tutorial/TutorialHand.h"

namespace oob::test {
namespace {

using State = UIManager::State;

TEST(SecondTutorial, EveryStartOfPlayShowsTheGlassPromptAndARestartDoesNotPileUpHandlers) {
    TutorialRun run(TutorialRun::kGlassLevel);
    run.Frames(2);
    // The count with one level built. A handler left behind by a replaced level would push a later
    // count above it.
    const std::size_t handlers = UIManager::Default().OnStateChanged.HandlerCount();
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        // Overwritten so that the check below cannot pass on text left over from the attempt
        // before.
        run.Label("TutorialTitle").SetText("something else");
        run.TapButton("StartButton");
        run.Frames(20);
        EXPECT_EQ(run.Prompt(), SecondTutorial::kGlassText);
        // A fail and the restart button rebuild the level with a new tutorial.
        UIManager::Default().SetCurentState(State::Fail);
        run.Frames(2);
        EXPECT_EQ(run.Prompt(), SecondTutorial::kGlassText) << "nothing clears it";
        LevelManager::Default().SelectLevel(TutorialRun::kGlassLevel, false);
        UIManager::Default().SetCurentState(State::Start);
        // A second for the start screen to settle, since the next attempt taps its button again.
        run.Frames(60);
        EXPECT_EQ(UIManager::Default().OnStateChanged.HandlerCount(), handlers);
    }
}

TEST(SecondTutorial, SwitchedOffShowsNoPrompt) {
    TutorialRun run(TutorialRun::kGlassLevel);
    GameData::Default().enableTutorial = false;
    // Rebuilds the level so that the cleared setting takes effect.
    LevelManager::Default().SelectLevel(TutorialRun::kGlassLevel, false);
    run.Play();
    run.Frames(30);
    EXPECT_EQ(run.LevelRoot().GetComponent<SecondTutorial>(), nullptr);
    EXPECT_EQ(run.Prompt(), "");
    GameData::Default().enableTutorial = true;
}

// Keeps a run together with pointers into its scene. They hold only as long as that level does, so
// a test using this must not replace the level. Both pointers are null if no hand is found, so
// assert them before calling Scale().
struct Hand {
    TutorialRun run{TutorialRun::kGlassLevel};
    TutorialHand* hand = nullptr;
    SceneObject* circles = nullptr;
    Hand() {
        run.Frames(2);
        hand = run.LevelRoot().GetComponentInChildren<TutorialHand>();
        circles = hand ? hand->_circlesHolder.Get() : nullptr;
    }
    // One frame of the given length, straight through the scene (the headless game's frames are fixed).
    void Frame(double seconds) { run.GetScene().Frame(seconds); }
    float Scale() const { return hand->Object().LocalScale().x; }
};

TEST(TutorialHand, ShrinksTowardsHalfWhileHeldByThirtyTimesTheFrameTimeAndJumpsThereFromAThirtieth) {
    struct Case {
        const char* what;
        double frameTime;
        float expected;  // after one held frame from full size
    };
    // From 1 towards 0.5 by the share min(1, 30 * frame time): a sixtieth gives 1 - 0.5 * 0.5 =
    // 0.75, and a hundred-twentieth 1 - 0.5 * 0.25 = 0.875. At 0.1 s the share would be 3 and the
    // scale -0.5 without the limit.
    const Case cases[] = {
        {"a sixtieth goes half the way", 1.0 / 60, 0.75f},
        {"a hundred-twentieth a quarter", 1.0 / 120, 0.875f},
        {"a thirtieth reaches the target", 1.0 / 30, 0.5f},
        {"longer frames stop there too", 0.1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hand h;
        ASSERT_TRUE(h.hand);
        ASSERT_FLOAT_EQ(h.Scale(), 1);
        h.run.Press();
        h.Frame(c.frameTime);
        EXPECT_NEAR(h.Scale(), c.expected, 1e-5f);
        h.run.Release();
        for (int i = 0; i < 60; ++i) h.Frame(1.0 / 60);
        EXPECT_NEAR(h.Scale(), 1, 1e-4f) << "grows back once released";
    }
}

TEST(TutorialHand, APressAndAReleaseEachSpawnACircleThatGrowsFadesAndGoesAndTimeScaleZeroHoldsThem) {
    Hand h;
    ASSERT_TRUE(h.hand && h.circles);
    EXPECT_EQ(h.circles->ChildCount(), 0u);
    h.run.Press();
    h.Frame(1.0 / 60);
    ASSERT_EQ(h.circles->ChildCount(), 1u);
    h.run.Release();
    h.Frame(1.0 / 60);
    ASSERT_EQ(h.circles->ChildCount(), 2u) << "one on the press, one on the release";
    // Held by reference across the frames that follow, so it must not be read after the last loop,
    // when the circle is gone.
    SceneObject& first = h.circles->Child(0);
    EXPECT_EQ(first.LocalPosition(), glm::vec3(0)) << "at the holder's origin";

    // A frozen game holds the circles and the hand as they are.
    h.run.GetScene().GetTime().timeScale = 0;
    const glm::vec3 frozenScale = first.LocalScale();
    const float frozenAlpha = first.GetComponent<Image>()->colour.w;
    for (int i = 0; i < 120; ++i) h.Frame(1.0 / 60);
    EXPECT_EQ(h.circles->ChildCount(), 2u);
    EXPECT_EQ(first.LocalScale(), frozenScale);
    EXPECT_EQ(first.GetComponent<Image>()->colour.w, frozenAlpha);
    h.run.GetScene().GetTime().timeScale = 1;

    // Halfway through its life a circle has grown and faded part of the way.
    const int halfLife = static_cast<int>(h.hand->_animDuration * 60 / 2);
    // Two frames fewer, because the first circle already lived through two before the freeze.
    for (int i = 0; i < halfLife - 2; ++i) h.Frame(1.0 / 60);
    ASSERT_EQ(h.circles->ChildCount(), 2u);
    EXPECT_GT(first.LocalScale().x, 1.0f);
    EXPECT_LT(first.LocalScale().x, h.hand->_targetScale);
    EXPECT_GT(first.GetComponent<Image>()->colour.w, 0.0f);
    EXPECT_LT(first.GetComponent<Image>()->colour.w, frozenAlpha);
    // This brings the first circle to 2 * halfLife + 4 frames and the second to one less, enough
    // to outlast the duration even though halfLife was rounded down.
    for (int i = 0; i < halfLife + 4; ++i) h.Frame(1.0 / 60);
    EXPECT_EQ(h.circles->ChildCount(), 0u) << "each lives its duration of game time";
}

// Both pointer events arrive before the same frame, so they count as one tap and not as the
// separate press and release of the test above.
TEST(TutorialHand, APressAndReleaseInOneFrameMakeOneCircle) {
    Hand h;
    ASSERT_TRUE(h.hand && h.circles);
    h.run.Press();
    h.run.Release();
    h.Frame(1.0 / 60);
    EXPECT_EQ(h.circles->ChildCount(), 1u);
}

}  // namespace
}  // namespace oob::test
