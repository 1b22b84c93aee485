// Every level the shipped scene lists has a stored replay, and playing it back gives the stored trace:
// first its gameplay events (what a browser build must match too), then its step hashes, which fold the
// whole moving world and so hold only within one build. A change to a level's outcome or motion shows
// here as a diff; scripts/record-replays re-records them when such a change is meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Exec.h"
#include "app/Game.h"

namespace oob {
namespace {

using test::ReadText;
using test::RunGame;
using test::WriteText;

const std::string kContent = OOBLECK_SOURCE_CONTENT;

// The level templates of the scene's level manager, in list order.
std::vector<std::string> LevelList() {
    std::ifstream file(kContent + "/scenes/main.json");
    const auto json = nlohmann::json::parse(file);
    std::vector<std::string> levels;
    const auto find = [&](const auto& self, const nlohmann::json& node) -> void {
        if (!levels.empty()) return;
        if (node.is_object() && node.value("type", "") == "LevelManager") {
            for (const auto& level : node.at("Levels")) levels.push_back(level.at("LevelTemplate"));
            return;
        }
        if (node.is_structured()) {
            for (const auto& child : node) self(self, child);
        }
    };
    find(find, json);
    return levels;
}

std::string Stem(const std::string& levelTemplate) { return std::filesystem::path(levelTemplate).stem().string(); }

std::string StoredReplay(const std::string& levelTemplate) { return kContent + "/" + ReplayPath(levelTemplate); }

std::string StoredTrace(const std::string& levelTemplate) {
    return std::string(OOBLECK_TEST_FIXTURES) + "/replays/" + Stem(levelTemplate) + ".trace.jsonl";
}

bool IsStepHash(const std::string& line) { return line.find(R"("event": "step_hash")") != std::string::npos; }

// The trace's lines, either without its step hashes (the gameplay events) or only those.
std::string Lines(const std::string& trace, bool stepHashes) {
    std::istringstream in(trace);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (IsStepHash(line) == stepHashes) out += line + "\n";
    }
    return out;
}
std::string Events(const std::string& trace) { return Lines(trace, false); }
std::string StepHashes(const std::string& trace) { return Lines(trace, true); }

// The start of `diff -u` between the two texts.
std::string Diff(const std::string& expected, const std::string& actual) {
    TempDir dir;
    WriteText(dir / "expected", expected);
    WriteText(dir / "actual", actual);
    const std::string command = "diff -u '" + dir / "expected" + "' '" + dir / "actual" + "' | head -60";
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
    return text;
}

// The last of the level's win and fail events, "" when it has neither.
std::string Outcome(const std::string& trace) {
    const std::size_t win = trace.rfind(R"("event": "win")");
    const std::size_t fail = trace.rfind(R"("event": "fail")");
    if (win == std::string::npos && fail == std::string::npos) return "";
    if (fail == std::string::npos || (win != std::string::npos && win > fail)) return "win";
    return "fail";
}

// A stored trace guards a level only when it plays the level through to a win and shows the motion.
void ExpectWinningTrace(const std::string& trace, const std::string& file) {
    EXPECT_GE(test::Occurrences(trace, R"("event": "step_hash")"), 5) << file;
    EXPECT_EQ(Outcome(trace), "win") << file << ": a stored replay must end in a win; re-record it with "
                                     << "scripts/record-replays once the autoplayer wins the level";
}

// The trace of the stored replay of level `index`, played with the content under `content`.
std::string PlayStoredReplay(int index, const std::string& content) {
    const std::string level = LevelList().at(static_cast<std::size_t>(index));
    TempDir dir;
    const std::string trace = dir / "trace.jsonl";
    const auto run = RunGame("--headless --content " + content + " --input " + StoredReplay(level) + " --level " +
                                 std::to_string(index) + " --levels 1 --trace " + trace + " --data-dir " +
                                 dir / "data",
                             dir, "", 240);
    EXPECT_EQ(run.code, 0) << run.err;
    return ReadText(trace);
}

class ReplayOfLevel : public testing::TestWithParam<int> {};

TEST_P(ReplayOfLevel, PlaysBackToItsStoredTrace) {
    const std::string level = LevelList().at(static_cast<std::size_t>(GetParam()));
    const std::string storedFile = StoredTrace(level);
    if (!std::filesystem::exists(StoredReplay(level)) || !std::filesystem::exists(storedFile)) {
        FAIL() << level << " has no stored replay (" << StoredReplay(level) << ") or trace (" << storedFile
               << "): run scripts/record-replays";
    }
    const std::string stored = ReadText(storedFile);
    ExpectWinningTrace(stored, storedFile);

    const std::string played = PlayStoredReplay(GetParam(), kContent);
    EXPECT_TRUE(Events(played) == Events(stored))
        << level << ": the replay's events are no longer those recorded (recorded, then this run):\n"
        << Diff(Events(stored), Events(played)) << "If the change is meant, re-record with scripts/record-replays.";
    EXPECT_TRUE(StepHashes(played) == StepHashes(stored))
        << level << ": the replay no longer moves as recorded (recorded, then this run):\n"
        << Diff(StepHashes(stored), StepHashes(played))
        << "If the change is meant, re-record with scripts/record-replays.";
}

std::string LevelName(const testing::TestParamInfo<int>& info) {
    std::string name = Stem(LevelList().at(static_cast<std::size_t>(info.param)));
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Replays, ReplayOfLevel, testing::Range(0, static_cast<int>(LevelList().size())), LevelName);

TEST(Replays, EveryStoredReplayBelongsToAListedLevel) {
    std::vector<std::string> stems;
    for (const std::string& level : LevelList()) stems.push_back(Stem(level));
    ASSERT_FALSE(stems.empty());
    for (const std::string& folder : {std::string(OOBLECK_TEST_FIXTURES) + "/replays", kContent + "/replays"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            const std::string stem = name.substr(0, name.find('.'));
            EXPECT_NE(std::find(stems.begin(), stems.end(), stem), stems.end())
                << entry.path() << " belongs to no level the scene lists: scripts/record-replays clears it out";
        }
    }
}

// The outcome the comparison reads, on traces made by hand.
TEST(Replays, OnlyATraceThatEndsInAWinIsAcceptedAsStored) {
    const std::string hash = R"({"frame": 50, "t": 1, "event": "step_hash", "hash": "00"})" "\n";
    const std::string win = R"({"frame": 90, "t": 2, "event": "win"})" "\n";
    const std::string fail = R"({"frame": 90, "t": 2, "event": "fail", "cause": "water"})" "\n";
    std::string motion;
    for (int i = 0; i < 5; ++i) motion += hash;
    EXPECT_EQ(Outcome(motion + win), "win");
    EXPECT_EQ(Outcome(motion + fail), "fail");
    EXPECT_EQ(Outcome(motion + win + fail), "fail");
    EXPECT_EQ(Outcome(motion), "") << "a trace cut off before the end of the level";
    EXPECT_EQ(Events(motion + win), win);
    EXPECT_EQ(StepHashes(motion + win), motion);
}

// An edit that changes how a level plays, as a designer would make it. The segment edited is the first
// of its kind in the level whose `key` is `from` (today's content), else the first of its kind, so the
// case still bites after the level is re-authored.
struct LevelEdit {
    int level;            // index in the scene's level list
    std::string segment;  // the template the level places it with
    std::string key;      // one of the segment's parameters
    double from, to;
};

// The value `key` has on a placed segment: its own, else the template's default.
double ParameterOf(const nlohmann::json& placed, const std::string& content, const std::string& key) {
    if (placed.contains("with") && placed["with"].contains(key)) return placed["with"][key].get<double>();
    std::ifstream file(content + "/" + placed["template"].get<std::string>());
    return nlohmann::json::parse(file).at("parameters").at(key).at("default").get<double>();
}

// Applies the edit to the level's file under `content`; the placement it changed, or "" when the level
// has no such segment.
std::string ApplyEdit(const LevelEdit& edit, const std::string& content) {
    const std::string path = content + "/" + LevelList().at(static_cast<std::size_t>(edit.level));
    nlohmann::json level = nlohmann::json::parse(std::ifstream(path));
    std::vector<nlohmann::json*> placed;
    const auto find = [&](const auto& self, nlohmann::json& node) -> void {
        if (node.is_object() && node.value("template", "") == edit.segment) placed.push_back(&node);
        if (node.is_structured()) {
            for (auto& child : node) self(self, child);
        }
    };
    find(find, level);
    if (placed.empty()) return "";
    nlohmann::json* chosen = placed.front();
    for (nlohmann::json* p : placed) {
        if (ParameterOf(*p, content, edit.key) == edit.from) {
            chosen = p;
            break;
        }
    }
    const double before = ParameterOf(*chosen, content, edit.key);
    (*chosen)["with"][edit.key] = edit.to;
    std::ofstream(path) << level.dump(1);
    return chosen->value("name", "?") + ": " + edit.key + " " + std::to_string(before) + " -> " +
           std::to_string(edit.to);
}

void PrintTo(const LevelEdit& edit, std::ostream* out) {
    *out << "level " << edit.level << ", " << edit.segment << " " << edit.key << " " << edit.from << " -> " << edit.to;
}

class EditedLevel : public testing::TestWithParam<LevelEdit> {};

TEST_P(EditedLevel, FailsTheReplayComparison) {
    const LevelEdit& edit = GetParam();
    const std::string level = LevelList().at(static_cast<std::size_t>(edit.level));
    const std::string stored = ReadText(StoredTrace(level));
    ASSERT_EQ(Outcome(stored), "win") << StoredTrace(level);
    TempDir dir;
    std::filesystem::copy(kContent, dir / "content", std::filesystem::copy_options::recursive);
    // Unedited, the copy plays as stored, so what differs below comes of the edit.
    ASSERT_TRUE(PlayStoredReplay(edit.level, dir / "content") == stored)
        << level << ": its stored replay no longer plays as recorded: re-record with scripts/record-replays";
    const std::string change = ApplyEdit(edit, dir / "content");
    ASSERT_FALSE(change.empty()) << level << " places no " << edit.segment << ": pick another edit";
    SCOPED_TRACE(level + ", " + change);

    const std::string played = PlayStoredReplay(edit.level, dir / "content");
    ASSERT_FALSE(played.empty());
    EXPECT_TRUE(StepHashes(played) != StepHashes(stored)) << "the step hashes did not see the edit";
    std::cout << level << ", " << change << ": events " << (Events(played) == Events(stored) ? "equal" : "differ")
              << ", step hashes " << (StepHashes(played) == StepHashes(stored) ? "equal" : "differ") << "; first:\n"
              << Diff(StepHashes(stored), StepHashes(played)).substr(0, 600) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Replays, EditedLevel,
                         testing::Values(LevelEdit{5, "levels/segments/spinning_barrier.json", "speed", 2.0, 9.0},
                                         LevelEdit{2, "levels/segments/pool.json", "length", 8, 9},
                                         LevelEdit{4, "levels/segments/moving_barrier.json", "transit", 1.0, 1.9}),
                         [](const testing::TestParamInfo<LevelEdit>& info) {
                             const std::string segment = std::filesystem::path(info.param.segment).stem().string();
                             return segment + "_" + info.param.key;
                         });

}  // namespace
}  // namespace oob
