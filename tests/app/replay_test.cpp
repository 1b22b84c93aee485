// Every level the shipped scene lists has a stored replay, and playing it back gives the stored trace,
// step hashes included: a change to a level's outcome or motion shows here as a diff.
// scripts/record-replays re-records them when such a change is meant.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Exec.h"
#include "SceneLevels.h"
#include "app/Game.h"

namespace oob {
namespace {

using test::LevelList;
using test::ReadText;
using test::RunGame;

std::string ExpectedTrace(const std::string& levelTemplate) {
    return std::string(OOBLECK_TEST_FIXTURES) + "/replays/" +
           std::filesystem::path(levelTemplate).stem().string() + ".trace.jsonl";
}

// The start of `diff -u` between the two files.
std::string Diff(const std::string& expected, const std::string& actual) {
    const std::string command = "diff -u '" + expected + "' '" + actual + "' | head -60";
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
    return text;
}

// A stored trace guards something only when it reaches the end of its level and shows the motion.
void ExpectCompleteTrace(const std::string& trace, const std::string& level) {
    EXPECT_GE(test::Occurrences(trace, R"("event": "step_hash")"), 5) << level;
    const bool ended = trace.find(R"("event": "win")") != std::string::npos ||
                       trace.find(R"("event": "fail")") != std::string::npos;
    EXPECT_TRUE(ended) << level << ": the stored trace does not reach the end of the level";
}

TEST(Replays, EveryListedLevelPlaysBackToItsStoredTrace) {
    const std::vector<std::string> levels =
        LevelList(std::string(OOBLECK_SOURCE_CONTENT) + "/scenes/main.json");
    ASSERT_FALSE(levels.empty());
    for (std::size_t index = 0; index < levels.size(); ++index) {
        const std::string& level = levels[index];
        SCOPED_TRACE(level);
        const std::string replay = std::string(OOBLECK_SOURCE_CONTENT) + "/" + ReplayPath(level);
        const std::string expectedFile = ExpectedTrace(level);
        if (!std::filesystem::exists(replay) || !std::filesystem::exists(expectedFile)) {
            ADD_FAILURE() << level << " has no stored replay (" << replay << ") or trace (" << expectedFile
                          << "): run scripts/record-replays";
            continue;
        }
        const std::string expected = ReadText(expectedFile);
        ExpectCompleteTrace(expected, level);

        TempDir dir;
        const std::string actualFile = dir / "trace.jsonl";
        const auto run = RunGame("--headless --input " + replay + " --level " + std::to_string(index) +
                                     " --levels 1 --trace " + actualFile + " --data-dir " + dir / "data",
                                 dir);
        ASSERT_EQ(run.code, 0) << run.err;
        const std::string actual = ReadText(actualFile);
        if (actual == expected) continue;
        ADD_FAILURE() << level << ": the replay no longer plays as recorded (expected, then this run):\n"
                      << Diff(expectedFile, actualFile)
                      << "If the change is meant, re-record with scripts/record-replays.";
    }
}

}  // namespace
}  // namespace oob
