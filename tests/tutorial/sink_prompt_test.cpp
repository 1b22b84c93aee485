#include "TutorialRun.h"
#include "tutorial/SecondTutorial.h"

namespace oob::test {
namespace {

using State = UIManager::State;

// The glass level's prompt, then the next level: the line starts empty there.
TEST(TutorialLine, ANewLevelStartsWithoutTheLastLevelsPrompt) {
    TutorialRun run(TutorialRun::kGlassLevel);
    run.Play();
    run.Frames(20);
    ASSERT_EQ(run.Prompt(), SecondTutorial::kGlassText);
    UIManager::Default().SetCurentState(State::Win);
    LevelManager::Default().SelectLevel(2, false);
    UIManager::Default().SetCurentState(State::Start);
    run.Frames(60);
    run.Play();
    run.Frames(20);
    EXPECT_EQ(run.Prompt(), "");
}

// Sinking is deadly in every level but the first tutorial's, which prompts on its own timing.
TEST(TutorialLine, SinkingInAPoolAsksForTapsInEveryLevelAndGettingOutClearsTheLine) {
    struct Case {
        int level;
        const char* whileSinking;
        const char* afterwards;
    };
    const Case cases[] = {
        {TutorialRun::kFirstLevel, "", ""},  // its guided run: no prompt until the character rests
        {2, FirstTutorial::kTapText, ""},
        {6, FirstTutorial::kTapText, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TutorialRun run(c.level);
        // Twice: a restart rebuilds the level with new pools.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            run.Play();
            run.Frames(20);
            const std::vector<OobleckSimulation*> pools = run.Pools();
            ASSERT_FALSE(pools.empty());
            pools.back()->OnPlayerDrownStateChange.Raise(true);
            run.Frames(20);
            EXPECT_EQ(run.Prompt(), c.whileSinking);
            pools.back()->OnPlayerDrownStateChange.Raise(false);
            run.Frames(20);
            EXPECT_EQ(run.Prompt(), c.afterwards);
            UIManager::Default().SetCurentState(State::Fail);
            LevelManager::Default().SelectLevel(c.level, false);
            UIManager::Default().SetCurentState(State::Start);
            run.Frames(60);
        }
    }
}

}  // namespace
}  // namespace oob::test
