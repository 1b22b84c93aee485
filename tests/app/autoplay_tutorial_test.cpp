// How the built-in player answers the first tutorial's freeze: it holds once the jump prompt is up over
// a world that has stood still for a while, keeps holding until the world wakes and the slam has had
// time to charge, and lets a hold go that has not woken the world.
#include <gtest/gtest.h>

#include "app/AutoplayTutorial.h"
#include "platform/core/Scene.h"
#include "platform/ui/TextLabel.h"
#include "tutorial/FirstTutorial.h"

namespace oob {
namespace {

using Want = AutoplayTutorial::Want;

// Builds by hand what Look would report, so Decide can be tested without a scene.
AutoplayTutorial::Sight Seen(const char* prompt, double stillFor) { return {prompt, stillFor}; }

TEST(AutoplayTutorial, OnlyTheJumpPromptOverAStillWorldWithoutAButtonAsksForAHold) {
    struct Case {
        const char* what;
        const char* prompt;
        double stillFor;
        bool buttonShown;
        bool holding;
        // Empty means Decide asks for nothing, which differs from Release, a request to let go of
        // a held pointer.
        std::optional<Want> expected;
    };
    // Exactly the threshold, so the first case also shows that the limit is inclusive; 0.05 s less
    // is not enough.
    const double still = AutoplayTutorial::kStillFor;
    const Case cases[] = {
        {"frozen under the jump prompt", FirstTutorial::kJumpText, still, false, false, Want::Hold},
        {"still slowing down: it moved a moment ago",
         FirstTutorial::kJumpText,
         still - 0.05,
         false,
         false,
         {}},
        {"standing still under another prompt", FirstTutorial::kTapText, 2.0, false, false, {}},
        {"no prompt", "", 2.0, false, false, {}},
        {"a screen's button is up (won, standing still)", FirstTutorial::kJumpText, 2.0, true, false, {}},
        {"a hold from before the freeze is let go first", FirstTutorial::kJumpText, still, false, true,
         Want::Release},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new player for each case, because Decide remembers a hold from one call to the next.
        AutoplayTutorial tutorial;
        EXPECT_EQ(tutorial.Decide(Seen(c.prompt, c.stillFor), c.buttonShown, c.holding, 10.0), c.expected);
    }
}

TEST(AutoplayTutorial, TheHoldLastsUntilTheWorldWakesAndTheSlamHasChargedThenIsLetGo) {
    AutoplayTutorial tutorial;
    const auto frozen = Seen(FirstTutorial::kJumpText, 1.0);
    const auto moving = Seen(FirstTutorial::kJumpText, 0.0);
    ASSERT_EQ(tutorial.Decide(frozen, false, false, 10.0), Want::Hold);
    // The pointer is already held here, as in the table's last case, but this player began the
    // hold itself and so keeps it.
    EXPECT_EQ(tutorial.Decide(frozen, false, true, 10.4), Want::Hold) << "waiting for the world";
    EXPECT_EQ(tutorial.Decide(moving, false, true, 10.6), Want::Hold) << "woken: the jump begins";
    // The charge is timed from the first moving sight, at 10.6, not from the press at 10.0: 0.05 s
    // short of kSlamAfterWake still holds, the full time releases.
    EXPECT_EQ(tutorial.Decide(moving, false, true, 10.6 + AutoplayTutorial::kSlamAfterWake - 0.05),
              Want::Hold);
    EXPECT_EQ(tutorial.Decide(moving, false, true, 10.6 + AutoplayTutorial::kSlamAfterWake), Want::Release);
    EXPECT_EQ(tutorial.Decide(moving, false, false, 11.5), std::nullopt) << "ordinary play again";
}

TEST(AutoplayTutorial, AHoldThatDoesNotWakeTheWorldIsLetGoAndTriedAgain) {
    AutoplayTutorial tutorial;
    const auto frozen = Seen(FirstTutorial::kJumpText, 1.0);
    ASSERT_EQ(tutorial.Decide(frozen, false, false, 10.0), Want::Hold);
    // With no waking, the limit runs from the press at 10.0, and reaching kGiveUp exactly is
    // enough to release.
    EXPECT_EQ(tutorial.Decide(frozen, false, true, 10.0 + AutoplayTutorial::kGiveUp - 0.05), Want::Hold);
    EXPECT_EQ(tutorial.Decide(frozen, false, true, 10.0 + AutoplayTutorial::kGiveUp), Want::Release);
    EXPECT_EQ(tutorial.Decide(frozen, false, false, 11.7), Want::Hold) << "a new press starts the count anew";
}

// The calls to Look share one player and go forward in time, since each compares the position with
// what earlier calls saw.
TEST(AutoplayTutorial, ALookReadsTheLineOnceItHasGrownAndCountsHowLongTheCharacterStoodStill) {
    Scene scene;
    SceneObject& line = scene.CreateObject("TutorialTitle");
    TextLabel& label = line.AddComponent<TextLabel>();
    label.SetText(FirstTutorial::kJumpText);
    AutoplayTutorial tutorial;
    // Scales 0.2 and 0.8 lie on either side of the size from which Look reports the text.
    line.SetLocalScale(glm::vec3(0.2f));
    EXPECT_EQ(tutorial.Look(scene, 0.0, glm::vec3(0)).prompt, "") << "still shrunk for the swap";
    line.SetLocalScale(glm::vec3(0.8f));
    EXPECT_EQ(tutorial.Look(scene, 0.1, glm::vec3(0)).prompt, FirstTutorial::kJumpText);
    // Waiting for PLAY (even under a line the last level left) is not standing still for a lesson.
    EXPECT_EQ(tutorial.Look(scene, 0.5, glm::vec3(0)).stillFor, 0) << "it has not run yet";
    // A step of 0.01 is enough to count as movement and restarts the clock at 0.6, so the next
    // look, at 0.9 from the same place, gives 0.9 - 0.6 = 0.3.
    EXPECT_EQ(tutorial.Look(scene, 0.6, glm::vec3(0, 0, 0.01f)).stillFor, 0) << "it moved";
    EXPECT_NEAR(tutorial.Look(scene, 0.9, glm::vec3(0, 0, 0.01f)).stillFor, 0.3, 1e-9);
    EXPECT_EQ(tutorial.Look(scene, 1.0, std::nullopt).stillFor, 0) << "no character, nothing stands still";
}

}  // namespace
}  // namespace oob
