// --benchmark through the executable, drawing offscreen: the stored replay of a level plays with fixed
// frames to the end it was recorded with, and one JSON line reports the frame times; a level or a
// replay that is not there, or options it cannot go with, are refused before anything is drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "Exec.h"
#include "TempDir.h"

namespace oob {
namespace {

using test::RunGame;

const char* const kOffscreen = "env -u DISPLAY -u WAYLAND_DISPLAY";

// The frame of the stored trace's last line: where the recorded run ended.
long RecordedFrames(const std::string& traceFile) {
    const std::string trace = test::ReadText(traceFile);
    const auto lastLine = trace.rfind('\n', trace.size() - 2);
    return nlohmann::json::parse(trace.substr(lastLine + 1))["frame"];
}

TEST(Benchmark, PlaysTheLevelsReplayToItsRecordedEndAndReportsFrameTimes) {
    TempDir dir;
    // A whole level drawn by the software renderer from the debug build takes most of a minute, more on a
    // busy machine.
    const auto run = RunGame("--benchmark 0 --trace " + dir / "trace.jsonl", dir, kOffscreen, 240);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(test::Occurrences(run.out, "\n"), 1) << "one line: " << run.out;
    const auto line = nlohmann::json::parse(run.out);
    EXPECT_EQ(line["benchmark"], "levels/01-first.json");
    EXPECT_EQ(line["level"], 0);
    // The replay needs the frames it was recorded with: the window's own clock would change the play.
    EXPECT_EQ(line["frames"],
              RecordedFrames(std::string(OOBLECK_TEST_FIXTURES) + "/replays/01-first.trace.jsonl"));
    EXPECT_EQ(line["won"], 1);
    EXPECT_EQ(line["failed"], 0);
    const double p50 = line["frame_ms_p50"], p99 = line["frame_ms_p99"], worst = line["frame_ms_worst"];
    EXPECT_GT(p50, 0);
    EXPECT_LE(p50, p99);
    EXPECT_LE(p99, worst);
    const double fps = line["mean_fps"];
    EXPECT_GT(fps, 1000 / worst * 0.999);
    EXPECT_LT(fps, 1000 / p50 * 2) << "the mean of frames mostly near the median";
    EXPECT_GT(line["launch_to_first_frame_ms"].get<double>(), 0);
    EXPECT_GT(line["peak_rss_mb"].get<double>(), 10);
    EXPECT_NE(test::ReadText(dir / "trace.jsonl").find(R"("event": "win")"), std::string::npos);
}

TEST(Benchmark, FramesCutsTheReplayShortAndLeavesTheStoredProgressAlone) {
    TempDir dir;
    const auto run = RunGame("--benchmark 2 --frames 30 --data-dir " + dir / "data", dir, kOffscreen);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto line = nlohmann::json::parse(run.out);
    EXPECT_EQ(line["benchmark"], "levels/03-lagoon.json");
    EXPECT_EQ(line["frames"], 30);
    EXPECT_EQ(line["won"], 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "data")) << "a benchmark plays from fresh progress in memory";
}

TEST(Benchmark, WhatItCannotPlayIsRefused) {
    struct Case {
        std::string args;
        std::string says;
    };
    TempDir dir;
    // A content copy without the replays.
    std::filesystem::copy(OOBLECK_SOURCE_CONTENT, dir / "content", std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(dir / "content/replays");
    // And one whose first level entry has no template: legal, the level manager keeps its level.
    std::filesystem::copy(OOBLECK_SOURCE_CONTENT, dir / "blank", std::filesystem::copy_options::recursive);
    auto scene = nlohmann::json::parse(test::ReadText(dir / "blank/scenes/main.json"));
    for (auto& object : scene["objects"])
        for (auto& component : object["components"])
            if (component["type"] == "LevelManager") component["Levels"][0] = nlohmann::json::object();
    test::WriteText(dir / "blank/scenes/main.json", scene.dump());
    const Case cases[] = {
        {"--benchmark 10", "--benchmark 10: the level list of content/scenes/main.json has entries 0 to"},
        {"--benchmark one", "--benchmark: one is not a whole number"},
        {"--benchmark --headless", "does not go with --headless"},
        {"--benchmark --autoplay", "does not go with --autoplay"},
        {"--benchmark --input " + dir / "x.jsonl", "does not go with --input"},
        {"--benchmark 1 --content " + dir / "content", "replays/02-glass.jsonl"},
        {"--benchmark 0 --content " + dir / "blank",
         "--benchmark 0: entry 0 of the level list of blank/scenes/main.json has no LevelTemplate"},
    };
    for (const Case& c : cases) {
        const auto run = RunGame(c.args, dir, kOffscreen);
        EXPECT_EQ(run.code, 2) << c.args;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.args << ": " << run.out;
    }
}

// The run stops at the end of its level or a while after the replay's last press, whichever comes first:
// a press on the last frame there is may not overflow that while (UBSan says so under the asan preset).
TEST(Benchmark, AReplayReachingTheLastFrameThereIsStillEndsWithItsLevel) {
    TempDir dir;
    std::filesystem::copy(OOBLECK_SOURCE_CONTENT, dir / "content", std::filesystem::copy_options::recursive);
    const std::string replay = dir / "content/replays/01-first.jsonl";
    test::WriteText(replay, test::ReadText(replay) +
                                R"({"frame": 9223372036854775807, "pointer": "move", "x": 0.5, "y": 0.5})" + "\n");
    const auto run = RunGame("--benchmark 0 --content " + dir / "content", dir, kOffscreen, 240);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("runtime error:"), std::string::npos) << run.err;
    const auto line = nlohmann::json::parse(run.out);
    EXPECT_EQ(line["won"], 1);
    EXPECT_EQ(line["frames"],
              RecordedFrames(std::string(OOBLECK_TEST_FIXTURES) + "/replays/01-first.trace.jsonl"));
}

}  // namespace
}  // namespace oob
