// A long frame (a stall of the machine, a slow disk) must not let the character pass through a pool,
// a pane, a barrier or the ground: the fixed step catches up at most five steps a frame, each of the
// usual length. Played through the executable with --hitch just before each obstacle the character
// meets, it meets what it met without the hitch, and the level ends the same way.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Exec.h"
#include "TempDir.h"
#include "app/Game.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace oob {
namespace {

using test::ReadText;
using test::RunGame;

struct Event {
    long frame;
    std::string what;  // the event with the fields that say what happened, not when or how fast
};

// What the character meets, in order; a pane's shards breaking in the same few frames count as one.
// After a long frame the player's next press falls elsewhere within a fixed step, which moves a jump's
// arc by a hair: that may cost a coin at its edge, so coins are left out. What it meets must not change.
std::vector<Event> Gameplay(const std::string& trace) {
    std::vector<Event> events;
    std::istringstream lines(trace);
    long lastGlass = -100;
    std::set<std::string> pools;
    for (std::string line; std::getline(lines, line);) {
        const auto e = nlohmann::json::parse(line);
        const std::string name = e["event"];
        const long frame = e["frame"];
        std::string what = name;
        if (name == "glass") {
            const bool sameBreak = frame - lastGlass <= 10;
            lastGlass = frame;
            if (sameBreak) continue;
        } else if (name == "pool") {
            // A pool counts once, when first made solid: after a long frame the player may cross a long
            // pool in one landing where it took two, which is its choice, not the step's.
            if (e["solid"] != true || !pools.insert(e["name"].get<std::string>()).second) continue;
            what += " " + e["name"].get<std::string>();
        } else if (name == "state") {
            what += " " + e["to"].get<std::string>();
        } else if (name == "fail") {
            what += " " + e["cause"].get<std::string>();
        } else if (name == "ragdoll") {
            what += e["on"] == true ? " on" : " off";
        } else if (name != "punch" && name != "win" && name != "water_fall") {
            continue;
        }
        events.push_back({frame, what});
    }
    return events;
}

std::string Describe(const std::vector<Event>& events) {
    std::string text;
    for (const Event& e : events) text += std::to_string(e.frame) + " " + e.what + "\n";
    return text;
}

std::vector<std::string> Whats(const std::vector<Event>& events) {
    std::vector<std::string> whats;
    for (const Event& e : events) whats.push_back(e.what);
    return whats;
}

// idle: a player who presses PLAY and nothing else (the place limits the run); else the autoplayer, for one level.
std::string Play(const std::string& where, const std::string& extra, std::vector<Event>& events, bool idle) {
    TempDir dir;
    std::string player = "--autoplay --levels 1";
    if (idle) {
        test::WriteText(dir / "idle.jsonl", R"({"frame": 30, "tap": "StartButton"})"
                                            "\n");
        player = "--input " + dir / "idle.jsonl";
    }
    const auto run = RunGame("--headless " + player + " " + where + " " + extra + " --trace " +
                                 dir / "trace.jsonl" + " --data-dir " + dir / "data",
                             dir);
    events = Gameplay(ReadText(dir / "trace.jsonl"));
    return run.code == 0 ? "" : "exit " + std::to_string(run.code) + ": " + run.err;
}

// What the hitches are tried on: the mixed level, then the sandboxes for the contacts the autoplayer
// never makes in a level (it jumps every barrier).
struct Place {
    const char* scene;  // empty: the shipped scene
    int level;          // entry of its level list
    bool idle = false;       // played by one who only presses PLAY (the autoplayer jumps every barrier)
    const char* limit = "";  // a shorter run
};
const Place kPlaces[] = {
    {"", 8},                          // pools, panes burst and barriers jumped, mixed
    {"scenes/sandbox_pool.json", 0},  // two pools between roads
    {"scenes/obstacles.json", 0},     // a pane to jump through, a barrier jumped
    // A pane run through, then a barrier that knocks the character over, twice: a player who does nothing
    // gets past only when a knock happens to throw it there, which no pacing decides.
    {"scenes/obstacles.json", 0, true, "--seconds 7.5"},
};

// The hitch lands this many frames before the frame of the first contact, so the contact falls
// inside the long frame's catch-up steps, early or late among them.
constexpr int kFramesBefore[] = {1, 3};

TEST(Hitch, AHalfSecondFrameBeforeEachObstacleChangesNoneOfTheLevelsEvents) {
    std::set<std::string> met;
    for (const Place& place : kPlaces) {
        const std::string where = std::string(*place.scene ? std::string("--scene ") + place.scene : "") +
                                  " --level " + std::to_string(place.level) + " " + place.limit;
        SCOPED_TRACE(where + (place.idle ? " idle" : ""));
        std::vector<Event> baseline;
        ASSERT_EQ(Play(where, "", baseline, place.idle), "");
        for (const Event& obstacle : baseline) {
            const std::string kind = obstacle.what.substr(0, obstacle.what.find(' '));
            const bool contact = kind == "pool" || kind == "glass" || kind == "punch";
            if (!contact) continue;
            met.insert(kind);
            for (int before : kFramesBefore) {
                const long frame = obstacle.frame - before;
                std::vector<Event> hitched;
                ASSERT_EQ(Play(where, "--hitch " + std::to_string(frame) + ":0.5", hitched, place.idle), "");
                EXPECT_EQ(Whats(hitched), Whats(baseline))
                    << "a 0.5 s frame " << frame << " before \"" << obstacle.what << "\" at "
                    << obstacle.frame << "\nwithout it:\n"
                    << Describe(baseline) << "with it:\n"
                    << Describe(hitched);
            }
        }
    }
    // Otherwise the places above have stopped showing what this test is about.
    EXPECT_EQ(met, (std::set<std::string>{"glass", "pool", "punch"}));
}

// The same cap, seen from the steps themselves: however long the frame, five steps of 0.02 s.
TEST(Hitch, TheLongFrameRunsAtMostFiveFixedStepsAndTheLostTimeIsDropped) {
    for (double seconds : {0.5, 30.0}) {
        SCOPED_TRACE(seconds);
        TempDir data;
        Log::SetEchoToStderr(false);
        Options options;
        options.headless = true;
        options.frames = 40;
        options.hitchFrame = 20;
        options.hitchSeconds = seconds;
        options.dataDir = data.Path().string();
        options.contentDir = OOBLECK_SOURCE_CONTENT;
        std::ostringstream err;
        int code = 0;
        auto game = Game::Create(options, err, code);
        ASSERT_TRUE(game) << err.str();
        int steps = 0;
        game->GetScene().AddFixedStepSystem([&steps] { ++steps; });
        std::vector<int> stepsPerFrame;
        std::vector<double> frameTimes;
        while (!game->ShouldStop()) {
            steps = 0;
            game->Frame(1.0 / 60);
            stepsPerFrame.push_back(steps);
            frameTimes.push_back(game->GetScene().GetTime().realDeltaTime);
        }
        ASSERT_EQ(stepsPerFrame.size(), 40u);
        EXPECT_EQ(stepsPerFrame[19], Time::kMaxFixedStepsPerFrame);
        EXPECT_DOUBLE_EQ(frameTimes[19], Time::kMaxFrameTime);
        EXPECT_DOUBLE_EQ(frameTimes[18], 1.0 / 60);
        EXPECT_DOUBLE_EQ(frameTimes[20], 1.0 / 60);
        EXPECT_LE(stepsPerFrame[20], 1) << "no backlog carried into the next frame";
        std::ostringstream out;
        game->Finish(out);
        game.reset();
        Log::SetEchoToStderr(true);
    }
}

}  // namespace
}  // namespace oob
