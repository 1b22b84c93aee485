// --level K through the executable: the entry built first, the stored progress left alone, and a K
// outside the level list refused before anything is played.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "platform/store/Store.h"

namespace oob {
namespace {

// The code stays -1 unless the child exits by itself, so a crash cannot be taken for an exit code.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the game through the shell with stdout read from the pipe and stderr sent to a file in dir,
// which keeps the two apart. The arguments are pasted in unquoted, so the shell splits and expands
// them.
Outcome Exec(const std::string& args, const TempDir& dir) {
    const std::string command = std::string(OOBLECK_EXE) + " " + args + " 2>" + dir / "stderr.txt";
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    // pclose waits for the child to end, so the stderr file is complete when it is read below.
    const int status = pclose(pipe);
    // The status is a wait status, not the exit code: on Linux an exit with 2 arrives as 512 and
    // is unpacked to 2, while death by a signal gives -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream text;
    text << std::ifstream(dir / "stderr.txt").rdbuf();
    run.err = text.str();
    return run;
}

// One level passed, the second one last built.
void SeedStore(const TempDir& dir) {
    std::filesystem::create_directories(dir / "data");
    std::string error;
    auto store = Store::Open(dir / "data/progress.sqlite", &error);
    // ASSERT returns from the enclosing function without a value, which is why this helper is
    // void.
    ASSERT_TRUE(store) << error;
    store->SetInt("CurrentLevelCount", 1);
    store->SetInt("LastLevelIndex", 1);
}

// Opens the store afresh, so it reads what the finished run left on disk. A store that cannot be
// opened gives -1, which differs from the 1 the tests expect.
std::int32_t Stored(const TempDir& dir, const char* key) {
    std::string error;
    auto store = Store::Open(dir / "data/progress.sqlite", &error);
    return store ? store->GetInt(key) : -1;
}

// Both levels differ from the stored last index of 1, so a run that ignored the option and
// followed the store would be caught.
TEST(LevelOption, BuildsThatEntryFirstAndKeepsTheStoredCount) {
    for (int level : {0, 2}) {
        TempDir dir;
        SeedStore(dir);
        const Outcome run = Exec("--headless --frames 3 --level " + std::to_string(level) + " --trace " +
                                     dir / "trace.jsonl" + " --data-dir " + dir / "data",
                                 dir);
        ASSERT_EQ(run.code, 0) << run.err;
        const auto summary = nlohmann::json::parse(run.out);
        EXPECT_EQ(summary["level_index"], level);
        EXPECT_EQ(summary["level_count"], 2);  // one passed, as stored
        EXPECT_EQ(Stored(dir, "CurrentLevelCount"), 1);
        // The first level the trace shows is the requested one.
        std::ifstream trace(dir / "trace.jsonl");
        for (std::string line; std::getline(trace, line);) {
            const auto event = nlohmann::json::parse(line);
            if (event["event"] != "level") continue;
            EXPECT_EQ(event["index"], level);
            break;
        }
    }
}

// 10 is the first index past the end and 40 lies well beyond it; -1 and a word must also be
// refused, with a message that names the option. Both seeded values are checked, since building a
// level could move either.
TEST(LevelOption, OutsideTheListIsRefusedAndNothingStoredChanges) {
    struct Case {
        const char* value;
        const char* says;
    };
    // The shipped list has three entries.
    for (const Case& c :
         {Case{"10", "--level 10: the level list of content/scenes/main.json has entries 0 to 9"},
          Case{"40", "entries 0 to 9"}, Case{"-1", "--level"}, Case{"two", "--level"}}) {
        TempDir dir;
        SeedStore(dir);
        const Outcome run = Exec(
            std::string("--headless --frames 3 --level ") + c.value + " --data-dir " + dir / "data", dir);
        EXPECT_EQ(run.code, 2) << c.value;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.value << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.value << ": " << run.out;
        EXPECT_EQ(Stored(dir, "CurrentLevelCount"), 1) << c.value;
        EXPECT_EQ(Stored(dir, "LastLevelIndex"), 1) << c.value;
    }
}

}  // namespace
}  // namespace oob
