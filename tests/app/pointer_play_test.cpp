// A person's pointer through the real executable: the presses and releases a player makes by eye,
// read back from the trace.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Exec.h"
#include "TempDir.h"

namespace oob {
namespace {

using test::RunGame;
using test::WriteText;

std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::string Pointer(int frame, const char* kind) {
    return "{\"frame\": " + std::to_string(frame) + ", \"pointer\": \"" + kind + "\", \"x\": 0.5, \"y\": 0.7}\n";
}

// On the third level a short hop and then a jump over the first gap, released before the snatch could
// load. The hop's held frames each restart the jump; none of their charges may outlive the hop.
TEST(PointerPlay, AHopBeforeAGapJumpLeavesNoChargeBehindToDiveIntoTheWater) {
    for (const bool hop : {true, false}) {
        SCOPED_TRACE(hop ? "with the hop" : "gap jump alone");
        TempDir dir;
        std::string script = R"({"frame": 30, "tap": "StartButton"})" "\n";
        if (hop) script += Pointer(150, "down") + Pointer(156, "up");
        script += Pointer(230, "down") + Pointer(257, "up");
        WriteText(dir / "input.jsonl", script);
        const test::Run r = RunGame("--headless --level 2 --seconds 8 --input " + dir / "input.jsonl" +
                                        " --trace " + dir / "trace.jsonl" + " --data-dir " + dir / "data",
                                    dir);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto summary = nlohmann::json::parse(r.out);
        EXPECT_EQ(summary["failed"], 0) << r.out;
        EXPECT_EQ(summary["state"], "Process") << r.out;
        int charges = 0, cancels = 0, dives = 0, landsAfterGapJump = 0;
        for (const auto& e : ReadLines(dir / "trace.jsonl")) {
            if (e["event"] == "snatch") {
                charges += e["phase"] == "charge";
                cancels += e["phase"] == "cancel";
                dives += e["phase"] == "dive";
                EXPECT_NE(e["phase"], "loaded") << "frame " << e["frame"];
            }
            EXPECT_NE(e["event"], "fail") << "frame " << e["frame"];
            if (e["event"] == "land" && e["frame"].get<int>() > 257) ++landsAfterGapJump;
        }
        EXPECT_GE(charges, hop ? 4 : 2) << "holding on the ground restarts the jump, and the charge";
        EXPECT_EQ(cancels, hop ? 2 : 1) << "each release cancels its jump's charge";
        EXPECT_EQ(dives, 0);
        EXPECT_GE(landsAfterGapJump, 1) << "the gap jump lands on the road";
    }
}

// A quick click on PLAY can press and release within one frame; that frame the pointer reads held, and
// the runner, just switched to play, must not take it for a jump. The start button sits at (0.5, 0.8).
TEST(PointerPlay, APlayClickPressedAndReleasedInOneFrameIsNoJump) {
    for (const int level : {1, 2, 5}) {
        SCOPED_TRACE(level);
        TempDir dir;
        WriteText(dir / "input.jsonl", R"({"frame": 30, "pointer": "down", "x": 0.5, "y": 0.8})" "\n"
                                       R"({"frame": 30, "pointer": "up", "x": 0.5, "y": 0.8})" "\n");
        const test::Run r = RunGame("--headless --frames 90 --level " + std::to_string(level) + " --input " +
                                        dir / "input.jsonl" + " --trace " + dir / "trace.jsonl" +
                                        " --data-dir " + dir / "data",
                                    dir);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["state"], "Process") << "the click started the level";
        for (const auto& e : ReadLines(dir / "trace.jsonl")) {
            EXPECT_NE(e["event"], "jump") << "frame " << e["frame"];
            EXPECT_NE(e["event"], "snatch") << "frame " << e["frame"];
        }
    }
}

}  // namespace
}  // namespace oob
