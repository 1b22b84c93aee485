// A drawing run builds the game on one thread while it opens the window on the other: the game's
// refusals still come alone and change nothing, and --profile accounts for the launch step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "Exec.h"
#include "TempDir.h"
#include "platform/store/Store.h"

namespace oob {
namespace {

using test::RunGame;

// Each case runs in its own folder with a count of 3 stored beforehand. Reopening the store after
// the refusal shows whether the run altered it, since the value has to come back from disk.
TEST(Launch, ADrawingRunThatCannotStartSaysOnlyWhyAndKeepsTheStore) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--level 40", "--level 40: the level list of content/scenes/main.json has entries 0 to 9"},
        {"--scene scenes/none.json", "scenes/none.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TempDir dir;
        std::filesystem::create_directories(dir / "data");
        {
            // The handle lives only in this block, so this process has let go of the store before
            // the game opens the same file.
            std::string error;
            auto store = Store::Open(dir / "data/progress.sqlite", &error);
            ASSERT_TRUE(store) << error;
            store->SetInt("CurrentLevelCount", 3);
        }
        // No --headless here, so the run takes the drawing path; SDL's offscreen driver lets it do
        // so without a display.
        const test::Run run = RunGame(std::string("--frames 5 ") + c.args + " --data-dir " + dir / "data",
                                      dir, "SDL_VIDEODRIVER=offscreen");
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // The window may be opening on the other thread when the game is refused, so its messages
        // must not mix with the reason.
        EXPECT_EQ(run.err.find("window"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        std::string error;
        auto store = Store::Open(dir / "data/progress.sqlite", &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->GetInt("CurrentLevelCount"), 3);
    }
}

TEST(Launch, TheProfileBreaksTheLaunchIntoStepsThatFitInsideIt) {
    TempDir dir;
    const test::Run run =
        RunGame("--profile --frames 3 --data-dir " + dir / "data", dir, "SDL_VIDEODRIVER=offscreen");
    ASSERT_EQ(run.code, 0) << run.err;
    std::smatch total, steps;
    ASSERT_TRUE(std::regex_search(run.err, total, std::regex(R"(launch to first drawn frame ([0-9.]+) ms)")))
        << run.err;
    // The two raw strings join into one pattern. The greedy part after the game time skips
    // whatever is printed before "both ready", and the seven groups are read by position below.
    ASSERT_TRUE(std::regex_search(
        run.err, steps,
        std::regex(
            R"(launch steps ms: window ([0-9.]+), shaders and font ([0-9.]+), game ([0-9.]+) .*, )"
            R"(both ready ([0-9.]+), first update ([0-9.]+), first draw ([0-9.]+), finish and swap ([0-9.]+))")))
        << run.err;
    const double launch = std::stod(total[1]);
    const double window = std::stod(steps[1]), shaders = std::stod(steps[2]), game = std::stod(steps[3]);
    const double ready = std::stod(steps[4]), update = std::stod(steps[5]), draw = std::stod(steps[6]),
                 swap = std::stod(steps[7]);
    EXPECT_GT(window, 0);
    EXPECT_GT(game, 0);
    // The two threads overlap; the first frame's steps follow once both are done.
    EXPECT_GE(ready + 0.2, std::max(window + shaders, game));
    // Ready already covers the window, shader and game work, so those are not added again. With
    // ready 90, update 2, draw 5 and swap 3, the launch must be within 0.5 of 100.
    EXPECT_NEAR(ready + update + draw + swap, launch, 0.5) << run.err;
}

}  // namespace
}  // namespace oob
