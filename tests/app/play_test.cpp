// Whole levels through the real executable: the autoplayer finishing them, the trace of a fall into
// the water, determinism of the trace, and the screenshot that ends a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Exec.h"
#include "TempDir.h"

namespace oob {
namespace {

using test::ReadText;
using test::RunGame;
using test::WriteText;

// Expects one complete JSON value per line: parse throws on a blank or cut-off line, which fails
// the calling test. A file that cannot be opened gives an empty vector, not an error.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Each entry must be an object with an "event" key, because operator[] on a const json must not be
// given a missing key. The comparison adds 0 or 1.
int Count(const std::vector<nlohmann::json>& trace, const char* event) {
    int n = 0;
    for (const auto& e : trace) n += e["event"] == event;
    return n;
}

TEST(Play, TheAutoplayerWinsTheThreeLevelsWhateverTheSeed) {
    for (const char* seed : {"1", "29", "4242"}) {
        SCOPED_TRACE(seed);
        // A new directory per seed means no progress carries over: level_count starts at 1, and
        // the two stored passes bring it to 3.
        TempDir dir;
        const test::Run r = RunGame(std::string("--headless --autoplay --levels 3 --seed ") + seed +
                                        " --trace " + dir / "trace.jsonl" + " --data-dir " + dir / "data",
                                    dir);
        // ASSERT leaves the whole test, so a failed run is reported with its stderr before parse
        // can throw on its output, and later seeds are not tried.
        ASSERT_EQ(r.code, 0) << r.err;
        const auto summary = nlohmann::json::parse(r.out);
        EXPECT_EQ(summary["won"], 3) << r.out;
        EXPECT_EQ(summary["failed"], 0) << r.out;
        // The run ends on the third win, before its NEXT: two passes are stored.
        EXPECT_EQ(summary["level_count"], 3) << r.out;
        const auto trace = ReadLines(dir / "trace.jsonl");
        // Every level has gaps to jump, and every jump ends on the road again.
        EXPECT_GE(Count(trace, "jump"), 9);
        // Zero falls would also hold for an empty trace; the jump and win counts around it rule
        // that out.
        EXPECT_EQ(Count(trace, "water_fall"), 0);
        EXPECT_EQ(Count(trace, "win"), 3);
    }
}

TEST(Play, TheSameRunTwiceGivesTheSameTraceByteForByte) {
    TempDir dir;
    for (const char* name : {"a", "b"}) {
        // Each run gets its own data directory, otherwise "b" would start from the progress "a"
        // stored.
        const test::Run r = RunGame(std::string("--headless --autoplay --levels 1 --seed 5 --trace ") +
                                        dir / name + " --data-dir " + dir / (std::string("data-") + name),
                                    dir);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    const std::string a = ReadText(dir / "a");
    // Two empty traces would compare equal too.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadText(dir / "b"));
    // The motion itself is in the trace, not only the events.
    const auto trace = ReadLines(dir / "a");
    EXPECT_GT(Count(trace, "step_hash"), 10);
    std::vector<std::string> hashes;
    for (const auto& e : trace)
        if (e["event"] == "step_hash") hashes.push_back(e["hash"]);
    EXPECT_NE(hashes.front(), hashes.back()) << "the character moved";
}

TEST(Play, RunningIntoAGapFallsIntoTheWaterThenFailsThenRagdolls) {
    TempDir dir;
    WriteText(dir / "tap.jsonl", R"({"frame": 10, "tap": "StartButton"})"
                                 "\n");
    // Without --autoplay the start tap is the only input, so nothing jumps the gap. A failed level
    // still exits with code 0.
    const test::Run r = RunGame("--headless --level 1 --levels 1 --input " + dir / "tap.jsonl" + " --trace " +
                                    dir / "trace.jsonl" + " --data-dir " + dir / "data",
                                dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["failed"], 1);
    EXPECT_EQ(summary["state"], "Fail");

    // Keeps the chosen events in trace order. Jumps are collected though none is expected, so a
    // single one breaks the comparison. "key", "from" and "on" are read only after the event name
    // matches, since other events may lack them.
    std::vector<std::string> order;
    for (const auto& e : ReadLines(dir / "trace.jsonl")) {
        if (e["event"] == "water_fall") order.push_back("water_fall");
        if (e["event"] == "sound" && e["key"] == "WaterSplash") order.push_back("sound");
        if (e["event"] == "state" && e["from"] == "Process" && e["to"] == "Fail") order.push_back("state");
        if (e["event"] == "ragdoll" && e["on"] == true) order.push_back("ragdoll");
        if (e["event"] == "jump") order.push_back("jump");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"water_fall", "sound", "state", "ragdoll"}));
}

TEST(Play, AScreenshotAloneEndsTheRunOnceThePictureIsWritten) {
    TempDir dir;
    const std::string png = dir / "shot.png";
    const test::Run r = RunGame("--data-dir " + dir / "data" + " --screenshot " + png + " --at 0.25", dir,
                                "env -u DISPLAY -u WAYLAND_DISPLAY");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(png));
    const auto summary = nlohmann::json::parse(r.out);
    // 0.25 seconds at 60 frames per second is frame 15; no --frames limit is passed.
    EXPECT_EQ(summary["frames"], 15) << "stopped at the frame of the picture";
}

}  // namespace
}  // namespace oob
