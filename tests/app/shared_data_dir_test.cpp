// Two games on one data dir at the same time (two windows, or a script beside a player): the money is a
// balance both change, so every coin either of them takes is kept, and no value the store was seen to
// hold goes down while they play.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Exec.h"

namespace oob {
namespace {

using Values = std::map<std::string, int>;

// The committed rows, as another program sees them; empty while the file is missing or busy.
Values Peek(const std::string& file) {
    Values values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM store", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                values[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
                    sqlite3_column_int(stmt, 1);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return values;
}

struct Game {
    std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();  // its trace and stderr
    std::future<test::Run> run;
};

TEST(SharedDataDir, TwoGamesAtOnceKeepEveryCoinAndNeverLowerAValue) {
    // Several pairs at once, each on its own data dir: a lost coin needs two commits to meet.
    constexpr int kPairs = 4;
    std::vector<TempDir> dataDirs(kPairs);
    std::vector<Game> games(2 * kPairs);
    for (std::size_t i = 0; i < games.size(); ++i) {
        const std::string args = "--headless --autoplay --levels 3 --seed " + std::to_string(i + 1) +
                                 " --data-dir " + dataDirs[i / 2] / "data --trace " +
                                 *games[i].dir / "trace.jsonl";
        const TempDir& dir = *games[i].dir;
        games[i].run = std::async(std::launch::async, [args, &dir] { return test::RunGame(args, dir); });
    }
    std::vector<Values> highest(kPairs);
    std::vector<std::string> drops(kPairs);  // the first value seen going down, in each pair
    const auto allDone = [&] {
        for (Game& game : games) {
            if (game.run.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        }
        return true;
    };
    bool done = false;
    while (!done) {
        done = allDone();
        for (int pair = 0; pair < kPairs; ++pair) {
            for (const auto& [key, value] : Peek(dataDirs[pair] / "data/progress.sqlite")) {
                if (key == "LastLevelIndex") continue;  // where each game is, not progress
                int& most = highest[pair][key];
                if (value < most && drops[pair].empty())
                    drops[pair] =
                        key + " went down from " + std::to_string(most) + " to " + std::to_string(value);
                most = std::max(most, value);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        int coins = 0;
        for (int i = 2 * pair; i < 2 * pair + 2; ++i) {
            const test::Run run = games[i].run.get();
            ASSERT_EQ(run.code, 0) << run.err;
            EXPECT_EQ(nlohmann::json::parse(run.out)["won"], 3) << run.out;
            // Each coin taken is one change of the balance.
            coins += test::Occurrences(test::ReadText(*games[i].dir / "trace.jsonl"), R"("event": "money")");
        }
        EXPECT_EQ(drops[pair], "");
        EXPECT_GT(coins, 0);
        EXPECT_EQ(Peek(dataDirs[pair] / "data/progress.sqlite")["PlayerMoney"], coins);
    }
}

}  // namespace
}  // namespace oob
