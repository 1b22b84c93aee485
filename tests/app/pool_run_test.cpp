// The pool sandbox played through the executable with scripted presses, read back from the trace:
// how long a landing keeps a pool solid, sinking, escape taps, the exit jump and the drowning fail.
#include "Exec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace oob {
namespace {

using test::RunGame;
using test::WriteText;

constexpr double kSolidTimeSimple = 0.35;  // content/data/game_data.json
constexpr double kSolidTimeSnatch = 1.1;

std::vector<nlohmann::json> Events(const std::string& trace) {
    std::vector<nlohmann::json> events;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

// PLAY, then the pointer held over each [from, to) frame range.
std::string Script(const std::vector<std::pair<int, int>>& holds) {
    std::string text = R"({"frame": 10, "tap": "StartButton"})" "\n";
    for (auto [from, to] : holds) {
        text += R"({"frame": )" + std::to_string(from) + R"(, "pointer": "down", "x": 0.5, "y": 0.5})" "\n";
        text += R"({"frame": )" + std::to_string(to) + R"(, "pointer": "up", "x": 0.5, "y": 0.5})" "\n";
    }
    return text;
}

std::vector<nlohmann::json> Play(const std::vector<std::pair<int, int>>& holds, const std::string& name) {
    TempDir dir;
    WriteText(dir / "input.jsonl", Script(holds));
    const auto run = RunGame("--headless --scene scenes/sandbox_pool.json --seconds 9 --input " + dir / "input.jsonl" +
                                 " --trace " + dir / "trace.jsonl" + " --data-dir " + dir / "data",
                             dir);
    EXPECT_EQ(run.code, 0) << name << "\n" << run.err;
    return Events(test::ReadText(dir / "trace.jsonl"));
}

const nlohmann::json* Find(const std::vector<nlohmann::json>& events, const std::string& event, std::size_t from = 0,
                           const char* key = nullptr, const nlohmann::json& value = nullptr) {
    for (std::size_t i = from; i < events.size(); ++i) {
        if (events[i]["event"] == event && (!key || events[i][key] == value)) return &events[i];
    }
    return nullptr;
}

std::size_t IndexOf(const std::vector<nlohmann::json>& events, const nlohmann::json* event) {
    return static_cast<std::size_t>(event - events.data());
}

TEST(PoolRun, ALandingKeepsThePoolSolidForItsTimeAPlainFallShortASnatchLong) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> holds;
        bool snatch;
        double solidTime;
    };
    // A short hold jumps and drops onto the first pool; a hold past the charge time loads the snatch,
    // and its release over the pool dives.
    const Case cases[] = {
        {"plain fall", {{100, 112}}, false, kSolidTimeSimple},
        {"snatch", {{100, 140}}, true, kSolidTimeSnatch},
    };
    for (const auto& c : cases) {
        const auto events = Play(c.holds, c.name);
        const auto* solid = Find(events, "pool", 0, "solid", true);
        ASSERT_NE(solid, nullptr) << c.name;
        EXPECT_EQ((*solid)["name"], "Pool Short") << c.name;
        EXPECT_EQ((*solid)["snatch"], c.snatch) << c.name;
        if (c.snatch) {
            const auto* dive = Find(events, "snatch", 0, "phase", "dive");
            ASSERT_NE(dive, nullptr) << c.name;
            EXPECT_LT(IndexOf(events, dive), IndexOf(events, solid)) << c.name;
            EXPECT_NE(Find(events, "snatch", 0, "phase", "loaded"), nullptr) << c.name;
        }
        const auto* liquid = Find(events, "pool", IndexOf(events, solid), "solid", false);
        ASSERT_NE(liquid, nullptr) << c.name;
        EXPECT_EQ((*liquid)["name"], "Pool Short");
        const double frames = (*liquid)["frame"].get<double>() - (*solid)["frame"].get<double>();
        EXPECT_NEAR(frames, c.solidTime * 60, 1.0) << c.name << ": within one frame";
    }
}

TEST(PoolRun, RunningOntoALiquidPoolSinksToTheBottomAndFails) {
    const auto events = Play({}, "no press");
    EXPECT_EQ(Find(events, "pool"), nullptr) << "walking in leaves the pool liquid";
    const auto* fail = Find(events, "fail");
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ((*fail)["cause"], "drown");
    const auto* state = Find(events, "state", IndexOf(events, fail), "to", "Fail");
    ASSERT_NE(state, nullptr) << "the Fail follows the drowning";
    EXPECT_EQ((*state)["frame"], (*fail)["frame"]);
    // Sinking takes time: the character went in well before it reached the bottom.
    const auto* hit = Find(events, "sound", 0, "key", "ObleckHit");
    ASSERT_NE(hit, nullptr);
    EXPECT_GT((*fail)["t"].get<double>() - (*hit)["t"].get<double>(), 1.0);
}

TEST(PoolRun, TapsLiftTheSinkingCharacterAndTheExitJumpLeavesThePool) {
    // After the plain landing has melted (the first pool is liquid again by frame 162), tap.
    std::vector<std::pair<int, int>> holds{{100, 112}};
    for (int frame = 200; frame < 236; frame += 6) holds.emplace_back(frame, frame + 1);
    const auto events = Play(holds, "taps");
    // Each tap's speed is above the one before, until one turns the sinking into a rise.
    std::vector<double> speeds;
    const nlohmann::json* tap = nullptr;
    for (const auto& event : events) {
        if (event["event"] != "drown_tap") continue;
        speeds.push_back(event["speed"].get<double>());
        if (!tap) tap = &event;
    }
    ASSERT_GE(speeds.size(), 2u);
    EXPECT_LT(speeds[0], speeds[1]);
    EXPECT_GT(speeds.back(), 0.0) << "a tap turns the sinking into a rise";
    const auto* exit = Find(events, "jump", IndexOf(events, tap), "exit", true);
    ASSERT_NE(exit, nullptr) << "near the top a press is the exit jump";
    // Out of the trigger and down again: the next touch of the pool is a falling landing.
    const auto* again = Find(events, "pool", IndexOf(events, exit), "solid", true);
    ASSERT_NE(again, nullptr) << "the exit jump left the pool";
    EXPECT_GT((*again)["frame"].get<int>(), (*exit)["frame"].get<int>());
}

}  // namespace
}  // namespace oob
