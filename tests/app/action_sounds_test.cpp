// The sounds of the runner's actions, read from the trace of the pool sandbox played with scripted
// presses: each action sounds once, in the frame it happens, and only the actions that have a sound.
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

std::vector<nlohmann::json> Play(const std::string& script) {
    TempDir dir;
    WriteText(dir / "input.jsonl", script);
    const auto run = RunGame("--headless --scene scenes/sandbox_pool.json --seconds 4 --input " + dir / "input.jsonl" +
                                 " --trace " + dir / "trace.jsonl" + " --data-dir " + dir / "data",
                             dir);
    EXPECT_EQ(run.code, 0) << run.err;
    std::vector<nlohmann::json> events;
    std::istringstream lines(test::ReadText(dir / "trace.jsonl"));
    for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

// The frames of the events that match, in order.
std::vector<int> Frames(const std::vector<nlohmann::json>& events, const std::string& event, const char* key = nullptr,
                        const nlohmann::json& value = nullptr, int from = 0, int to = 1 << 30) {
    std::vector<int> frames;
    for (const auto& e : events) {
        const int frame = e["frame"];
        if (e["event"] == event && (!key || e[key] == value) && frame >= from && frame < to) frames.push_back(frame);
    }
    return frames;
}

std::vector<int> Sounds(const std::vector<nlohmann::json>& events, const char* key, int from = 0, int to = 1 << 30) {
    return Frames(events, "sound", "key", key, from, to);
}

TEST(ActionSounds, AHeldTakeOffSoundsOnceAndItsLandingOnTheRoadOnce) {
    // A short hold on the road before the first pool: the rise restarts while the body still touches
    // the ground, then it comes down on the road.
    const auto events = Play(R"({"frame": 10, "tap": "StartButton"})" "\n"
                             R"({"frame": 30, "pointer": "down", "x": 0.5, "y": 0.5})" "\n"
                             R"({"frame": 40, "pointer": "up", "x": 0.5, "y": 0.5})" "\n");
    const auto jumps = Frames(events, "jump", nullptr, nullptr, 30, 41);
    ASSERT_GE(jumps.size(), 2u) << "the case needs a restarted rise";
    EXPECT_EQ(Sounds(events, "Jump"), std::vector<int>{jumps.front()});
    const auto lands = Frames(events, "land");
    ASSERT_FALSE(lands.empty());
    EXPECT_EQ(Sounds(events, "Land"), std::vector<int>{lands.front()});
    EXPECT_TRUE(Sounds(events, "SnatchDive").empty()) << "no dive was asked for";
}

TEST(ActionSounds, TheLoadedSnatchChimesItsDiveWhooshesAndThePoolItHitsIsNoRoadLanding) {
    const auto events = Play(R"({"frame": 10, "tap": "StartButton"})" "\n"
                             R"({"frame": 100, "pointer": "down", "x": 0.5, "y": 0.5})" "\n"
                             R"({"frame": 140, "pointer": "up", "x": 0.5, "y": 0.5})" "\n");
    const auto loaded = Frames(events, "snatch", "phase", "loaded");
    const auto dives = Frames(events, "snatch", "phase", "dive");
    ASSERT_FALSE(loaded.empty());
    ASSERT_EQ(dives.size(), 1u);
    EXPECT_EQ(Sounds(events, "SnatchLoaded"), loaded);
    EXPECT_EQ(Sounds(events, "SnatchDive"), dives);
    const auto hits = Frames(events, "pool", "solid", true);
    ASSERT_FALSE(hits.empty());
    const auto lands = Frames(events, "land", nullptr, nullptr, hits.front());
    ASSERT_FALSE(lands.empty()) << "the solid pool is stood on";
    EXPECT_TRUE(Sounds(events, "Land", dives.front()).empty()) << "the pool sounded its own hit";
    EXPECT_EQ(Sounds(events, "ObleckHit", dives.front()).front(), hits.front());
}

}  // namespace
}  // namespace oob
