// Runs the real executable as a user or script would and reads what it printed and traced.
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace oob {
namespace {

// The code stays -1 unless the command exits normally, so a crash cannot pass for an expected exit
// code.
struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

// The command line goes through the shell, which splits args at spaces, so paths in it must hold
// no spaces or shell characters. Standard output comes back through the pipe and standard error
// through a file, which keeps the two apart without having to drain two pipes at once. A later
// call with the same dir overwrites that file.
Result Exec(const std::string& args, const TempDir& dir) {
    const std::string errFile = dir / "stderr.txt";
    const std::string command = std::string(OOBLECK_EXE) + " " + args + " 2>" + errFile;
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.out.append(buffer, n);
    // The loop above has read to the end of the output, so the child cannot be stuck on a full
    // pipe. Waiting for it here also means that the error file is complete before it is read
    // below.
    const int status = pclose(pipe);
    // pclose returns a wait status in which the exit code is packed with other bits, so an exit
    // with 2 has to be unpacked before it equals 2.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    std::stringstream text;
    text << err.rdbuf();
    result.err = text.str();
    return result;
}

// Expects one JSON value on each line. A file that cannot be opened gives an empty list, while a
// blank or malformed line throws and so fails the test.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// next command reads it. Existing content is replaced.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(EndToEnd, TapOnStartShowsStateThenCameraThenClickSound) {
    TempDir dir;
    Write(dir / "tap.jsonl", R"({"frame": 30, "tap": "StartButton"})" "\n");
    // The slash binds tighter than the plus, so each dir / "name" becomes a full path before it is
    // joined to the options.
    const Result r = Exec("--headless --input " + dir / "tap.jsonl" + " --trace " + dir / "out.jsonl" +
                             " --frames 200 --data-dir " + dir / "data",
                         dir);
    ASSERT_EQ(r.code, 0) << r.err;
    // All of standard output is parsed as one JSON value, so a stray line printed there fails the
    // test too.
    const auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["state"], "Process");
    EXPECT_EQ(summary["frames"], 200);
    EXPECT_EQ(summary["level_count"], 1);

    // Collects only the events that the tap should cause, in trace order. Comparing the whole list
    // catches a missing or repeated event as well as a wrong order.
    std::vector<std::string> order;
    for (const auto& e : ReadLines(dir / "out.jsonl")) {
        if (e["event"] == "state" && e["from"] == "Start" && e["to"] == "Process") order.push_back("state");
        if (e["event"] == "camera" && e["from"] == "Start" && e["to"] == "Process") order.push_back("camera");
        if (e["event"] == "sound" && e["key"] == "MenuButton") {
            order.push_back("sound");
            EXPECT_EQ(e["played"], true);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"state", "camera", "sound"}));
}

TEST(EndToEnd, SameSeedAndInputGiveTheSameTrace) {
    TempDir dir;
    Write(dir / "tap.jsonl", R"({"frame": 10, "tap": "StartButton"})" "\n");
    for (const char* name : {"a", "b"}) {
        // Each run gets its own data directory, otherwise whatever the first one saved could
        // change the second.
        const Result r = Exec(std::string("--headless --seed 7 --frames 120 --input ") + dir / "tap.jsonl" +
                                 " --trace " + dir / (std::string(name) + ".jsonl") + " --data-dir " +
                                 dir / (std::string("data-") + name),
                             dir);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    std::ifstream a(dir / "a.jsonl"), b(dir / "b.jsonl");
    std::stringstream ta, tb;
    ta << a.rdbuf();
    tb << b.rdbuf();
    // Two missing or empty traces would compare equal, so the first must be shown to hold
    // something.
    EXPECT_FALSE(ta.str().empty());
    EXPECT_EQ(ta.str(), tb.str());
}

TEST(EndToEnd, RecordWritesAReplayOfTheInput) {
    TempDir dir;
    Write(dir / "tap.jsonl", R"({"frame": 12, "tap": "StartButton"})" "\n");
    const Result r = Exec("--headless --frames 40 --input " + dir / "tap.jsonl" + " --record " + dir / "rec.jsonl" +
                             " --data-dir " + dir / "data",
                         dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = ReadLines(dir / "rec.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["frame"], 12);
    EXPECT_EQ(lines[0]["tap"], "StartButton");
}

// Each case must exit with 2, name the culprit on standard error and leave standard output empty,
// so that a script never takes a failed run for a summary.
TEST(EndToEnd, BadArgumentsAndUnusableDataDirExitTwo) {
    TempDir dir;
    // A directory cannot be created beneath a plain file, whatever rights the test runs with,
    // which makes "file/sub" unusable on every machine.
    Write(dir / "file", "not a directory");
    // The line is valid JSON with a bad pointer value, so the refusal concerns its meaning. The
    // expected ":1:" after the path is the line's number.
    Write(dir / "bad.jsonl", "{\"frame\": 3, \"pointer\": \"sideways\", \"x\": 0, \"y\": 0}\n");
    struct Case {
        std::string args;
        std::string expectInErr;
    };
    const Case cases[] = {
        {"--bogus", "Usage"},
        {"--frames -3", "Usage"},
        {"--headless --frames 1 --data-dir " + dir / "file/sub", dir / "file/sub"},
        {"--headless --frames 1 --data-dir " + dir / "d" + " --input " + dir / "bad.jsonl", dir / "bad.jsonl" + ":1:"},
        {"--headless --frames 1 --data-dir " + dir / "d" + " --content " + dir / "nowhere", dir / "nowhere"},
    };
    for (const auto& c : cases) {
        const Result r = Exec(c.args, dir);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.expectInErr), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

TEST(EndToEnd, CheckPassesOnShippedContentAndNamesTheFaultOfABrokenCopy) {
    TempDir dir;
    const Result ok = Exec("--check", dir);
    EXPECT_EQ(ok.code, 0) << ok.err;

    std::filesystem::copy(OOBLECK_SOURCE_CONTENT, dir.Path() / "content", std::filesystem::copy_options::recursive);
    std::string data;
    {
        // The inner block closes the file before the edited text is written back to the same path.
        std::ifstream in(dir / "content/data/game_data.json");
        std::stringstream text;
        text << in.rdbuf();
        data = text.str();
    }
    const auto at = data.find("\"playerSpeed\": 7.0");
    ASSERT_NE(at, std::string::npos);
    // A string where a number belongs keeps the file parseable, so the error can point at the
    // field instead of at a syntax fault.
    data.replace(at, std::string("\"playerSpeed\": 7.0").size(), "\"playerSpeed\": \"fast\"");
    Write(dir / "content/data/game_data.json", data);
    const Result bad = Exec("--check --content " + dir / "content", dir);
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("data/game_data.json: /playerSpeed:"), std::string::npos) << bad.err;
    // The game refuses to start on it too, and says the same.
    const Result run = Exec("--headless --frames 1 --data-dir " + dir / "data" + " --content " + dir / "content", dir);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("/playerSpeed"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace oob

namespace oob {
namespace {
// Both display variables are removed from the child's environment, so the outcome is the same on a
// desktop and on a server. The run has no frame limit: if the game did not refuse, std::system
// would wait for it without end.
TEST(EndToEnd, AWindowWithoutADisplayAndWithoutAnEndIsRefused) {
    TempDir dir;
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(OOBLECK_EXE) + " --data-dir " +
                                dir / "data" + " >/dev/null 2>" + dir / "err.txt";
    const int status = std::system(command.c_str());
    // This refusal exits with 1, unlike the 2 expected for bad arguments and content.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(dir / "err.txt");
    std::stringstream text;
    text << err.rdbuf();
    EXPECT_NE(text.str().find("no display"), std::string::npos) << text.str();
}
}  // namespace
}  // namespace oob

namespace oob {
namespace {
// The fixture scene replaces the shipped one, so this run shows that the executable can start,
// step and print its summary without the game's own screens.
TEST(EndToEnd, ASandboxSceneWithoutScreensRuns) {
    TempDir dir;
    const Result r = Exec(std::string("--headless --frames 10 --content ") + OOBLECK_TEST_FIXTURES +
                              "/levels --scene scenes/three.json --data-dir " + dir / "data",
                          dir);
    EXPECT_EQ(r.code, 0) << r.err;
    // This is a plain text search, so it depends on the space that the summary prints after the
    // colon.
    EXPECT_NE(r.out.find("\"frames\": 10"), std::string::npos) << r.out;
}
}  // namespace
}  // namespace oob
