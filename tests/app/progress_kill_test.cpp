// Crash-safety of progress: the game is killed with SIGKILL at random moments while the autoplayer wins
// levels and the store commits them. Most kills come after the run was seen to commit a level (a coin's
// money does not count), so a game that keeps its level count until a clean exit fails here. After every
// kill the store must open as the game opens it, hold values the game accepts, and hold no less level count
// and money than any value seen committed before; nor may a value seen go down while a run plays.
// OOBLECK_KILL_TRIALS sets how many kills (200 by default); they are spread over OOBLECK_KILL_CHAINS chains
// (4), each on its own data dir.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Exec.h"
#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

extern char** environ;

namespace oob {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A run that commits no level in this long does not keep its progress (or is stuck), and the chain ends.
constexpr auto kNoCommitLimit = std::chrono::seconds(60);

struct Progress {
    int count = 0;  // CurrentLevelCount: levels passed
    int money = 0;  // PlayerMoney
    bool operator==(const Progress&) const = default;
    std::string ToString() const {
        return "count " + std::to_string(count) + ", money " + std::to_string(money);
    }
};

// What another program sees in the store file while the game writes it: committed rows only. Nothing
// while the file is not there yet or is busy (a recovery after the last kill).
std::optional<Progress> Peek(const std::string& file) {
    sqlite3* db = nullptr;
    std::optional<Progress> seen;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM store", -1, &stmt, nullptr) == SQLITE_OK) {
            Progress progress;
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                if (key == "CurrentLevelCount") progress.count = sqlite3_column_int(stmt, 1);
                if (key == "PlayerMoney") progress.money = sqlite3_column_int(stmt, 1);
            }
            if (rc == SQLITE_DONE) seen = progress;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return seen;
}

pid_t StartGame(const std::string& dataDir, int seed) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const std::string seedText = std::to_string(seed);
    const char* argv[] = {OOBLECK_EXE, "--headless", "--autoplay", "--levels", "100000", "--seed",
                          seedText.c_str(), "--data-dir", dataDir.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, OOBLECK_EXE, &files, nullptr, const_cast<char**>(argv), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

struct ChainResult {
    int trials = 0;
    int afterCommit = 0;  // kills that came after a level commit of this run was seen
    Progress last;
    std::vector<std::string> faults;
};

// Kills one game after another on one data dir, each run going on from what the last one left.
ChainResult RunChain(int chain, int trials) {
    ChainResult result;
    TempDir dir;
    const std::string dataDir = (dir.Path() / "data").string();
    const std::string file = dataDir + "/progress.sqlite";
    std::mt19937 random(1234u + static_cast<unsigned>(chain));
    Progress committed;                // the least the store must hold: all that was ever seen
    milliseconds firstCommit{3000};    // how long runs take to their first level commit: the delays' scale
    bool stuck = false;
    for (int trial = 0; trial < trials && result.faults.size() < 5 && !stuck; ++trial) {
        const std::string where = "chain " + std::to_string(chain) + " trial " + std::to_string(trial);
        // Most kills wait for a commit of this run and then up to about a level's length, so that some land
        // in the middle of the next one; the rest come at any moment, the start-up and the store's opening too.
        const bool waitForCommit = std::uniform_int_distribution<int>(0, 2)(random) > 0;
        const milliseconds delay(std::uniform_int_distribution<int>(
            0, static_cast<int>(firstCommit.count() * (waitForCommit ? 1 : 3) / 2))(random));
        const Progress before = committed;
        const auto start = Clock::now();
        const pid_t pid = StartGame(dataDir, trial);
        if (pid < 0) {
            result.faults.push_back(where + ": cannot start " + OOBLECK_EXE);
            break;
        }
        std::optional<Clock::time_point> committedAt;
        while (true) {
            if (const auto seen = Peek(file)) {
                if (seen->count < committed.count || seen->money < committed.money) {
                    result.faults.push_back(where + ": while the game ran the store went down to " +
                                            seen->ToString() + " after " + committed.ToString() +
                                            " were committed");
                }
                committed.count = std::max(committed.count, seen->count);
                committed.money = std::max(committed.money, seen->money);
            }
            if (committed.count > before.count) {
                if (!committedAt) {
                    committedAt = Clock::now();
                    firstCommit = (firstCommit * 7 + std::chrono::duration_cast<milliseconds>(
                                                         *committedAt - start)) / 8;
                }
            }
            const auto now = Clock::now();
            if (waitForCommit ? committedAt && now - *committedAt >= delay : now - start >= delay) break;
            if (now - start > kNoCommitLimit) {
                result.faults.push_back(where + ": no level count committed in a minute (the store holds " +
                                        committed.ToString() + ")");
                stuck = true;
                break;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                result.faults.push_back(where + ": the game ended by itself with status " +
                                        std::to_string(status));
                break;
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ++result.trials;
        if (committedAt) ++result.afterCommit;

        std::string error;
        const auto store = Store::Open(file, &error);
        if (!store) {
            result.faults.push_back(where + ": the store does not open: " + error);
            break;
        }
        const Progress held{store->GetInt("CurrentLevelCount"), store->GetInt("PlayerMoney")};
        const int lastIndex = store->GetInt("LastLevelIndex");
        if (held.count < committed.count || held.money < committed.money || held.count < 0 || held.money < 0 ||
            lastIndex < 0) {
            result.faults.push_back(where + ": after the kill the store holds " + held.ToString() +
                                    ", last index " + std::to_string(lastIndex) + " after " +
                                    committed.ToString() + " were committed");
        }
        committed = {std::max(committed.count, held.count), std::max(committed.money, held.money)};
    }
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
        if (entry.path().filename().string().find("corrupt") != std::string::npos)
            result.faults.push_back("chain " + std::to_string(chain) + ": the store was moved aside as " +
                                    entry.path().filename().string());
    }
    // The last kill's store, played on by a run that ends by itself: it starts from no less than was kept.
    if (result.faults.empty()) {
        const test::Run run = test::RunGame("--headless --autoplay --levels 1 --data-dir " + dataDir, dir);
        const auto summary = nlohmann::json::parse(run.out, nullptr, false);
        if (run.code != 0 || summary.is_discarded() || summary.value("level_count", 0) < committed.count + 1 ||
            summary.value("money", -1) < committed.money)
            result.faults.push_back("chain " + std::to_string(chain) + ": after " + committed.ToString() +
                                    " the game ended with " + std::to_string(run.code) + ": " + run.out +
                                    run.err);
    }
    result.last = committed;
    return result;
}

int FromEnvironment(const char* name, int otherwise) {
    const char* text = std::getenv(name);
    return text ? std::max(1, std::atoi(text)) : otherwise;
}

TEST(ProgressKill, NoKillLosesACommitOrLeavesAStoreTheGameRefuses) {
    Log::SetEchoToStderr(false);
    const int trials = FromEnvironment("OOBLECK_KILL_TRIALS", 200);
    const int chainCount = std::min(trials, FromEnvironment("OOBLECK_KILL_CHAINS", 4));
    std::vector<std::future<ChainResult>> chains;
    for (int chain = 0; chain < chainCount; ++chain) {
        const int share = trials / chainCount + (chain < trials % chainCount ? 1 : 0);
        chains.push_back(std::async(std::launch::async, RunChain, chain, share));
    }
    int done = 0;
    int afterCommit = 0;
    int levels = 0;
    for (auto& future : chains) {
        const ChainResult result = future.get();
        for (const std::string& fault : result.faults) ADD_FAILURE() << fault;
        done += result.trials;
        afterCommit += result.afterCommit;
        levels += result.last.count;
    }
    EXPECT_EQ(done, trials);
    EXPECT_GE(afterCommit * 2, done) << "too few kills came after a level was committed";
    std::printf("progress kill: %d kills, %d after a commit was seen, %d levels committed in all\n", done,
                afterCommit, levels);
}

}  // namespace
}  // namespace oob
