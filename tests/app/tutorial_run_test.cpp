// Both tutorial levels played by the autoplayer through the executable from a fresh data dir, read back
// from the summary line and the trace: the first level's prompts, slow-down, freeze and resume in
// order, and the glass prompt when play starts in the second.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Exec.h"

namespace oob {
namespace {

using test::RunGame;

constexpr const char* kTapText = "TAP-TAP-TAP TO GET UP";
constexpr const char* kJumpText = "HOLD TO JUMP, RELEASE TO HIT DOWN";
constexpr const char* kGlassText = "DON'T HIT THE GLASS";

struct Played {
    test::Run run;
    nlohmann::json summary;
    std::vector<nlohmann::json> events;
};

// One autoplayed run of both levels per seed, shared by the tests below.
const Played& Play(int seed) {
    static std::map<int, Played> played;
    if (auto found = played.find(seed); found != played.end()) return found->second;
    TempDir dir;
    Played result;
    result.run = RunGame("--headless --autoplay --levels 2 --seed " + std::to_string(seed) + " --trace " +
                             dir / "trace.jsonl" + " --data-dir " + dir / "data",
                         dir);
    std::istringstream lines(test::ReadText(dir / "trace.jsonl"));
    for (std::string line; std::getline(lines, line);) result.events.push_back(nlohmann::json::parse(line));
    if (!result.run.out.empty()) result.summary = nlohmann::json::parse(result.run.out);
    return played.emplace(seed, std::move(result)).first->second;
}

// The events of one level: from its "level" event to the next one.
std::vector<nlohmann::json> LevelEvents(const Played& played, int index) {
    std::vector<nlohmann::json> out;
    bool inside = false;
    for (const nlohmann::json& e : played.events) {
        if (e["event"] == "level") inside = e["index"] == index;
        if (inside) out.push_back(e);
    }
    return out;
}

TEST(TutorialRun, TheAutoplayerWinsBothTutorialsFromAFreshStartWhateverTheSeed) {
    for (const int seed : {1, 17, 99}) {
        SCOPED_TRACE(seed);
        const Played& played = Play(seed);
        ASSERT_EQ(played.run.code, 0) << played.run.err;
        EXPECT_EQ(played.summary["won"], 2);
        EXPECT_EQ(played.summary["failed"], 0);
        EXPECT_EQ(played.summary["level_count"], 2);
    }
}

TEST(TutorialRun, TheFirstLevelShowsItsPromptsSlowDownFreezeAndResumeInOrder) {
    const std::vector<nlohmann::json> level = LevelEvents(Play(1), 0);
    ASSERT_FALSE(level.empty());
    enum class Step { Guided, TapLesson, SlowingDown, Frozen, Resuming, Free };
    Step step = Step::Guided;
    double last = 1;
    bool jumpPrompt = false;
    bool won = false;
    bool slammed = false;  // the held jump out of the freeze released into a dive onto a pool
    bool dived = false;
    double firstTap = -1;
    for (const nlohmann::json& e : level) {
        const std::string event = e["event"];
        SCOPED_TRACE(e.dump());
        EXPECT_NE(event, "fail");
        won = won || event == "win";
        if (step == Step::Free && event == "snatch" && e["phase"] == "dive") dived = true;
        if (dived && event == "pool" && e["solid"] == true) slammed = slammed || e["snatch"] == true;
        if (event == "drown_tap" && firstTap < 0) firstTap = e["t"];
        if (event == "tutorial_text") {
            if (step == Step::Guided) {
                EXPECT_EQ(e["text"], kTapText);
                // Control comes with the prompt's swap, whose trace event follows its quarter-second shrink.
                if (firstTap >= 0) {
                    EXPECT_GE(firstTap, e["t"].get<double>() - 0.25 - 1.5 / 60) << "a tap before control";
                }
                step = Step::TapLesson;
            } else {
                EXPECT_EQ(e["text"], kJumpText);
                EXPECT_TRUE(step == Step::SlowingDown || step == Step::Frozen)
                    << "the jump prompt comes with the slow-down";
                jumpPrompt = true;
            }
        }
        if (event != "time_scale") continue;
        const double value = e["value"];
        if (step == Step::TapLesson) step = Step::SlowingDown;
        if (step == Step::SlowingDown) {
            EXPECT_LT(value, last);
            if (value == 0) step = Step::Frozen;
        } else if (step == Step::Frozen) {
            EXPECT_GT(value, 0);
            step = Step::Resuming;
        }
        if (step == Step::Resuming) {
            EXPECT_GE(value, last);
            if (value == 1) step = Step::Free;
        } else if (step == Step::Free) {
            ADD_FAILURE() << "the time scale changed again once free";
        }
        last = value;
    }
    EXPECT_EQ(step, Step::Free);
    EXPECT_TRUE(jumpPrompt);
    EXPECT_TRUE(slammed);
    EXPECT_TRUE(won);
}

TEST(TutorialRun, TheSecondLevelShowsTheGlassPromptWhenPlayStarts) {
    const std::vector<nlohmann::json> level = LevelEvents(Play(1), 1);
    double playFrom = -1;
    for (const nlohmann::json& e : level) {
        if (e["event"] == "state" && e["to"] == "Process") playFrom = e["t"];
        if (e["event"] != "tutorial_text") continue;
        ASSERT_GE(playFrom, 0) << "no prompt before play starts";
        EXPECT_EQ(e["text"], kGlassText);
        EXPECT_LT(e["t"].get<double>() - playFrom, 0.5)
            << "shown as play starts, after its quarter-second swap";
        return;
    }
    ADD_FAILURE() << "no glass prompt";
}

}  // namespace
}  // namespace oob
