// What the executable makes of what it is given: numbers on the command line and the files it is told
// to read. Each refusal exits 2 with a message naming the option or the file, before the game runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "Exec.h"

namespace oob {
namespace {

using test::RunGame;
using test::WriteText;

// Each test builds a command line as one string, hands it to RunGame with a fresh temporary
// directory, and judges the run by its exit code, stderr and stdout. Refused options and files go
// through ExpectRefused as a table of Refusal rows, while the script and tap tests write a file
// and launch the game themselves. A run that is accepted prints a JSON summary on stdout, which
// the tests parse. Cases within one test share its directory, so a file written for one case is
// still there for the next.
struct Refusal {
    std::string args;
    std::string expectInErr;
};

// Uses EXPECT rather than ASSERT, so one wrong row doesn't hide the rows after it. The message is
// matched as a substring, which lets a row give only the part it cares about. Empty stdout shows
// that no summary was printed.
void ExpectRefused(const std::vector<Refusal>& cases, const TempDir& dir) {
    for (const auto& c : cases) {
        const test::Run r = RunGame(c.args, dir);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.expectInErr), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args << "\n" << r.out;
    }
}

TEST(CommandLine, NumbersThatAreNotNumbersOrDoNotFitAreRefusedWithAReadableRange) {
    TempDir dir;
    // The / binds before the +, so the path is joined first and the options are added around it as
    // text.
    const std::string run = "--headless --data-dir " + dir / "data";
    // The rows keep two answers apart: text that isn't a number (NaN, 2s, 1.5 for a whole number)
    // and a number outside the range (inf, -1, 1e18). 9223372036854775808 is 2^63, one past the
    // largest signed 64-bit value, and 18446744073709551616 is 2^64, one past the largest unsigned
    // one. For --levels the range starts at 1, and the row leaves its upper end open.
    ExpectRefused(
        {
            {run + " --seconds NaN", "--seconds: NaN is not a number of seconds"},
            {run + " --seconds nan", "is not a number of seconds"},
            {run + " --seconds 1e18",
             "--seconds: 1e18 is out of range: expected seconds from 0 to 1000000000"},
            {run + " --seconds inf", "--seconds: inf is out of range"},
            {run + " --seconds -1", "--seconds: -1 is out of range"},
            {run + " --seconds 2s", "--seconds: 2s is not a number of seconds"},
            {run + " --frames 9223372036854775808",
             "--frames: 9223372036854775808 is out of range: expected a whole number from 0 to "
             "9223372036854775807"},
            {run + " --frames 1.5", "--frames: 1.5 is not a whole number"},
            {run + " --seed 18446744073709551616", "--seed: 18446744073709551616 is out of range"},
            {run + " --autoplay --levels 0",
             "--levels: 0 is out of range: expected a whole number from 1 to"},
            {run + " --at NaN --screenshot " + dir / "x.png", "--at: NaN is not a number of seconds"},
        },
        dir);
}

TEST(CommandLine, AScreenshotAfterTheEndOfTheRunIsRefused) {
    TempDir dir;
    const std::string shot = " --data-dir " + dir / "data" + " --screenshot " + dir / "shot.png";
    // The end of the run comes from whatever sets its length, at 60 frames a second: 60 frames end
    // at 1 s, 30 frames at 0.5 s, --seconds 2 at 2 s. With neither option given the run is 10 s
    // long, so --at 11 is too late. The last row leaves out --headless and expects the same
    // refusal.
    ExpectRefused(
        {
            {"--headless --frames 60 --at 1.5" + shot, "--at 1.5 lies beyond the end of the run (1 s)"},
            {"--headless --seconds 2 --at 2.5" + shot, "--at 2.5 lies beyond the end of the run (2 s)"},
            {"--headless --at 11" + shot, "--at 11 lies beyond the end of the run (10 s)"},
            {"--frames 30 --at 1" + shot, "--at 1 lies beyond the end of the run (0.5 s)"},
        },
        dir);
    // A refused run must not leave an image behind either.
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

TEST(CommandLine, BoundaryValuesStillRun) {
    TempDir dir;
    struct Case {
        std::string args;
        long frames;
    };
    // The accepted side of the limits: 0.5 s at 60 frames a second is 30 frames, a run of zero
    // length is valid, and the seed is 2^64 - 1, one below the value refused above.
    const Case cases[] = {
        {"--seconds 0.5", 30},
        {"--seconds 0", 0},
        {"--frames 0", 0},
        {"--frames 0 --seed 18446744073709551615", 0},
    };
    for (const auto& c : cases) {
        // The space inside "data " separates the directory from the options that follow it.
        const test::Run r = RunGame("--headless --data-dir " + dir / "data " + c.args, dir);
        // ASSERT, because a failed run may leave nothing on stdout to parse, and the JSON parser
        // throws on empty text.
        ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["frames"], c.frames) << c.args;
    }
}

TEST(CommandLine, FilesToReadAreCheckedBeforeTheyAreOpened) {
    TempDir dir;
    // Opening a FIFO to read blocks until something opens it to write, and nothing here does. A
    // game that opened the file before looking at its type would hang instead of exiting. ASSERT
    // stops the test if the FIFO can't be made, since several rows depend on it.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(dir.Path() / "folder");
    WriteText(dir / "empty", "");
    WriteText(dir / "text.ttf", "this is not a font, though its name says so\n");
    const std::string run = "--headless --frames 1 --data-dir " + dir / "data";
    // The path comes first in each message and what asked for it stands in brackets at the end.
    // /dev/zero never reaches an end, so it has to be refused by type. A relative --scene is
    // looked up under the content directory, hence "content/scenes" for the argument "scenes".
    ExpectRefused(
        {
            {run + " --font " + dir / "fifo", dir / "fifo" + ": is a FIFO, not a file to read (--font)"},
            {run + " --font " + dir / "folder",
             dir / "folder" + ": is a directory, not a file to read (--font)"},
            {run + " --font " + dir / "empty", dir / "empty" + ": the file is empty (--font)"},
            {run + " --font " + dir / "text.ttf", dir / "text.ttf" + ": not a usable TrueType font: not a TrueType font (--font)"},
            {run + " --font " + dir / "missing.ttf", dir / "missing.ttf" + ": no such file (--font)"},
            {run + " --font /dev/zero", "/dev/zero: is a device, not a file to read (--font)"},
            {run + " --input " + dir / "fifo",
             dir / "fifo" + ": is a FIFO, not a file to read (the input script)"},
            {run + " --input " + dir / "folder", dir / "folder" + ": is a directory"},
            {run + " --input /dev/zero", "/dev/zero: is a device"},
            {run + " --input " + dir / "missing.jsonl", dir / "missing.jsonl" + ": no such file"},
            // Regular by its type, but reading it fails: the read error is reported, not taken for an end.
            {run + " --input /proc/self/mem", "/proc/self/mem: cannot read: Input/output error"},
            {run + " --scene scenes", "content/scenes: is a directory, not a file to read (--scene)"},
            {run + " --scene scenes/nothing.json", "scenes/nothing.json: no such file (--scene)"},
            {run + " --scene " + dir / "fifo", dir / "fifo" + ": is a FIFO, not a file to read (--scene)"},
        },
        dir);
}

TEST(CommandLine, InputScriptsThatGoBackOrCarryUnknownOrRepeatedKeysAreRefusedWithTheirLine) {
    TempDir dir;
    struct Case {
        std::string script;
        std::string expectInErr;
    };
    const Case cases[] = {
        {R"({"frame": 20, "tap": "StartButton"})"
         "\n"
         R"({"frame": 10, "pointer": "down", "x": 0.5, "y": 0.5})"
         "\n",
         ":2: \"frame\": 10 comes before frame 20"},
        {R"({"frame": 5, "pointer": "down", "x": 0.5, "y": 0.5})"
         "\n\n"
         R"({"frame": 5, "pointer": "up", "x": 0.5, "y": 0.5})"
         "\n"
         R"({"frame": 4, "pointer": "move", "x": 0.5, "y": 0.5})"
         "\n",
         ":4: \"frame\": 4 comes before frame 5"},
        {R"({"frame": 3, "tap": "StartButton", "hold": 2})"
         "\n",
         ":1: \"hold\": unknown key (expected frame, tap)"},
        {R"({"frame": 3, "pointer": "down", "x": 0.5, "y": 0.5, "z": 1})"
         "\n",
         ":1: \"z\": unknown key (expected frame, pointer, x, y)"},
        {R"({"frame": 3, "tap": "StartButton", "pointer": "down"})"
         "\n",
         ":1: \"pointer\": unknown key"},
        {R"({"frame": 9223372036854775808, "tap": "StartButton"})"
         "\n",
         ":1: \"frame\": expected a frame number from 0"},
        // The JSON library would keep the last value of each and play something else than was written.
        {R"({"frame": 3, "frame": 900, "tap": "StartButton"})"
         "\n",
         ":1: duplicate key \"frame\""},
        {R"({"frame": 1, "pointer": "down", "x": 0.5, "y": 0.5})"
         "\n"
         R"({"frame": 2, "pointer": "up", "x": 0.1, "y": 0.5, "x": 0.9})"
         "\n",
         ":2: duplicate key \"x\""},
    };
    // The run lasts one frame while several of the bad entries lie at frame 3 or later, so the
    // refusal has to come from reading the whole script and not from playing it.
    for (const auto& c : cases) {
        WriteText(dir / "script.jsonl", c.script);
        // The literal "data --input " holds both the directory name and the next option; the join
        // only puts the temporary directory in front of it.
        const test::Run r =
            RunGame("--headless --frames 1 --data-dir " + dir / "data --input " + dir / "script.jsonl", dir);
        EXPECT_EQ(r.code, 2) << c.script << r.err;
        EXPECT_NE(r.err.find(dir / "script.jsonl" + c.expectInErr), std::string::npos) << c.script << r.err;
    }
}

TEST(CommandLine, ATapThatCannotPressAButtonIsLoggedAndPressesNothing) {
    TempDir dir;
    const std::string longName(300, 'n');
    struct Case {
        std::string target;
        std::string expectInLog;
    };
    // One row for each way a tap can miss: no such object, an object that isn't a button, and a
    // button that can't be pressed now. The 300-byte name must be logged as its first 64 bytes
    // followed by its full length.
    const Case cases[] = {
        {"Nowhere", "input: no UI object named \"Nowhere\" to tap"},
        {"Money", "input: \"Money\" is not a button to tap"},
        {"NextButton", "input: \"NextButton\" is a button that is hidden or off, not one to tap"},
        {longName, "input: no UI object named \"" + std::string(64, 'n') + "... (300 bytes)\" to tap"},
    };
    for (const auto& c : cases) {
        // The script line is built with the JSON library, so the target is quoted and escaped
        // properly. The tap falls on frame 30 of 60, leaving frames after it in which a press
        // could show.
        WriteText(dir / "tap.jsonl", nlohmann::json{{"frame", 30}, {"tap", c.target}}.dump() + "\n");
        const test::Run r = RunGame("--headless --frames 60 --data-dir " + dir / "data --input " +
                                        dir / "tap.jsonl" + " --trace " + dir / "trace.jsonl",
                                    dir);
        ASSERT_EQ(r.code, 0) << r.err;
        // Still in "Start" at the end: the tap changed nothing, and a bad target is logged without
        // failing the run.
        EXPECT_EQ(nlohmann::json::parse(r.out)["state"], "Start") << c.target;
        EXPECT_NE(r.err.find(c.expectInLog), std::string::npos) << r.err;
        // 65 letters in a row would mean the name got past the 64-byte cut. Only the long-name row
        // can trip this.
        EXPECT_EQ(r.err.find(std::string(65, 'n')), std::string::npos) << "a long name is cut";
        // The same message must reach the trace as a log event. The match is on raw text, so it
        // depends on the key order and spacing of the trace line.
        EXPECT_NE(test::ReadText(dir / "trace.jsonl").find("\"event\": \"log\", \"text\": \"input: "),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace oob
