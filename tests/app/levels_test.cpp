// The ten levels through the real executable: from a fresh store the autoplayer wins all ten in a row
// with each of three random seeds; each level's trace holds the events of its obstacles; and three
// players who lose (idle, holding throughout, tapping every half second) lose every level after the
// two tutorials.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Exec.h"
#include "TempDir.h"

namespace oob {
namespace {

using nlohmann::json;
using test::RunGame;
using test::WriteText;

constexpr int kLevels = 10;
constexpr int kFirstAfterTutorials = 2;  // level list index of the first level without a tutorial
constexpr int kLongRun = 300;            // seconds a run of many levels may take on a busy machine

std::vector<json> ReadLines(const std::string& path) {
    std::vector<json> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(json::parse(line));
    return lines;
}

// The trace cut into one part per level build, in build order.
std::vector<std::vector<json>> ByLevel(const std::vector<json>& trace) {
    std::vector<std::vector<json>> parts;
    for (const auto& e : trace) {
        if (e["event"] == "level") parts.emplace_back();
        if (!parts.empty()) parts.back().push_back(e);
    }
    return parts;
}

int Count(const std::vector<json>& events, const std::string& event, const char* key = nullptr,
          const json& value = nullptr) {
    int n = 0;
    for (const auto& e : events) n += e["event"] == event && (!key || e[key] == value);
    return n;
}

// Seconds from the start of play to the win, or a negative number without one.
double PlayTime(const std::vector<json>& level) {
    double start = -1;
    for (const auto& e : level) {
        if (e["event"] == "state" && e["to"] == "Process") start = e["t"].get<double>();
        if (e["event"] == "win" && start >= 0) return e["t"].get<double>() - start;
    }
    return -1;
}

TEST(Levels, TheAutoplayerWinsAllTenInARowFromAFreshStoreWhateverTheSeed) {
    // One run goes on past the tenth: the level after the list is drawn at random, never the one just played.
    struct Case {
        const char* seed;
        int levels;
    };
    for (const Case c : {Case{"1", kLevels + 2}, Case{"29", kLevels}, Case{"4242", kLevels}}) {
        SCOPED_TRACE(c.seed);
        TempDir dir;
        const test::Run r = RunGame("--headless --autoplay --levels " + std::to_string(c.levels) + " --seed " + c.seed +
                                        " --trace " + dir / "trace.jsonl" + " --data-dir " + dir / "data",
                                    dir, "", kLongRun);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto summary = json::parse(r.out);
        EXPECT_EQ(summary["won"], c.levels) << r.out;
        EXPECT_EQ(summary["failed"], 0) << r.out;
        // The run ends on the last win, before its NEXT: the count shows that level's number.
        EXPECT_EQ(summary["level_count"], c.levels) << r.out;
        const auto levels = ByLevel(ReadLines(dir / "trace.jsonl"));
        ASSERT_EQ(levels.size(), static_cast<std::size_t>(c.levels));
        int coins = 0;
        for (int i = 0; i < c.levels; ++i) {
            SCOPED_TRACE(i);
            const int index = levels[i].front()["index"];
            coins += Count(levels[i], "coin");
            if (i >= kLevels) {
                EXPECT_NE(index, levels[i - 1].front()["index"].get<int>()) << "a random level, not the last one again";
                continue;
            }
            EXPECT_EQ(index, i) << "played in list order";
            if (i < kFirstAfterTutorials) continue;
            // Each a level of its own length: long enough to be a level, short enough to stay one.
            const double played = PlayTime(levels[i]);
            EXPECT_GE(played, 30);
            EXPECT_LE(played, 60);
        }
        // Money grows by exactly the coins taken.
        EXPECT_EQ(summary["money"], coins);
    }
}

TEST(Levels, EachLevelShowsWhatItIsAboutAndIsWonCleanly) {
    struct Case {
        int index;
        const char* what;
        std::vector<std::pair<std::string, json>> mustShow;  // event, or event/field=value
    };
    const auto pool = [](bool snatch) { return std::pair<std::string, json>{"pool", {{"solid", true}, {"snatch", snatch}}}; };
    const std::pair<std::string, json> dive{"snatch", {{"phase", "dive"}}};
    const std::pair<std::string, json> coin{"coin", nullptr};
    const Case cases[] = {
        {2, "pools of several lengths, coins above", {pool(true), coin}},
        {3, "static barriers between pools", {pool(true), coin}},
        {4, "moving barriers", {pool(true), coin}},
        {5, "spinning barriers", {pool(true), coin}},
        {6, "swings over pools", {pool(true), dive, coin}},
        {7, "long pools a dive gets across", {pool(true), dive, coin}},
        {8, "everything mixed, a pane burst", {pool(true), dive, coin, {"glass", {{"mode", "burst"}}}}},
        {9, "a gauntlet", {pool(true), dive, coin}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const test::Run r =
            RunGame("--headless --autoplay --levels 1 --level " + std::to_string(c.index) + " --seed 7 --trace " +
                        dir / "trace.jsonl" + " --data-dir " + dir / "data",
                    dir);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto summary = json::parse(r.out);
        EXPECT_EQ(summary["won"], 1) << r.out;
        const auto trace = ReadLines(dir / "trace.jsonl");
        for (const auto& [event, fields] : c.mustShow) {
            int n = 0;
            for (const auto& e : trace) {
                bool match = e["event"] == event;
                if (fields.is_object())
                    for (const auto& [key, value] : fields.items()) match = match && e[key] == value;
                n += match;
            }
            EXPECT_GT(n, 0) << event << " " << fields.dump();
        }
        // Every held jump charges, and the run never needs to climb out of goo or get up from a knock.
        EXPECT_GT(Count(trace, "snatch", "phase", "charge"), 0);
        EXPECT_EQ(Count(trace, "punch"), 0);
        EXPECT_EQ(Count(trace, "drown_tap"), 0);
        EXPECT_EQ(summary["money"], Count(trace, "coin"));
    }
}

TEST(Levels, ThreePlayersWhoLoseLoseEveryLevelButTheTutorials) {
    TempDir dir;
    const std::string start = R"({"frame": 30, "tap": "StartButton"})"
                              "\n";
    const auto press = [](int frame, const char* pointer) {
        return R"({"frame": )" + std::to_string(frame) + R"(, "pointer": ")" + pointer + R"(", "x": 0.5, "y": 0.72})" +
               "\n";
    };
    std::string taps = start;
    for (int frame = 40; frame < 60 * 70; frame += 30) taps += press(frame, "down") + press(frame + 1, "up");
    const std::map<std::string, std::string> players = {
        {"does nothing", start},
        {"holds the pointer throughout", start + press(40, "down")},
        {"taps every half second", taps},
    };
    for (const auto& [name, script] : players) WriteText(dir / (name + ".jsonl"), script);
    for (int level = kFirstAfterTutorials; level < kLevels; ++level) {
        for (const auto& [name, script] : players) {
            SCOPED_TRACE("level index " + std::to_string(level) + ", a player who " + name);
            const std::string data = dir / ("data-" + std::to_string(level) + "-" + name.substr(0, 4));
            const test::Run r = RunGame("--headless --seconds 70 --level " + std::to_string(level) + " --input '" +
                                            dir / (name + ".jsonl") + "' --data-dir '" + data + "'",
                                        dir);
            ASSERT_EQ(r.code, 0) << r.err;
            const auto summary = json::parse(r.out);
            EXPECT_EQ(summary["won"], 0) << r.out;
            EXPECT_GE(summary["failed"], 1) << r.out;
        }
    }
}

}  // namespace
}  // namespace oob
