// The game over a store it cannot keep: locked by another program, full, or not a file. It starts and
// plays from what it could read, says once that progress will not be kept, and changes nothing stored.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "Exec.h"

namespace oob {
namespace {

using test::Occurrences;
using test::RunGame;

using Values = std::map<std::string, int>;

const std::string kNotice = "progress will not be kept";

// Another program's connection to the store file.
class Connection {
public:
    explicit Connection(const std::string& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &_db), SQLITE_OK); }
    ~Connection() { sqlite3_close(_db); }
    void Exec(const std::string& sql) {
        EXPECT_EQ(sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(_db);
    }
    Values Read() {
        Values values;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(_db, "SELECT key, value FROM store", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            values[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = sqlite3_column_int(stmt, 1);
        }
        sqlite3_finalize(stmt);
        return values;
    }

private:
    sqlite3* _db = nullptr;
};

// A store as the game leaves it, then given the values.
void MakeStore(const TempDir& dir, const Values& values) {
    ASSERT_EQ(RunGame("--headless --frames 1 --data-dir " + dir / "data", dir).code, 0);
    Connection db(dir / "data/progress.sqlite");
    for (const auto& [key, value] : values) {
        db.Exec("INSERT OR REPLACE INTO store VALUES ('" + key + "', " + std::to_string(value) + ")");
    }
}

// A run that wins money if the store lets it: autoplay through level 1 and beyond.
const std::string kPlay = "--headless --autoplay --frames 1200 --seed 3";

TEST(StoreRun, AStoreItCannotKeepStillPlaysFromWhatItReadsAndIsLeftAsItWas) {
    struct Case {
        std::string name;
        std::string journal;  // the other program's journal mode while it holds its lock
        std::string prefix;   // a shell limit for the run
        int moneyAtLeast;     // the balance the game read at start, or what it won on top
        std::string reason;
    };
    const Case cases[] = {
        // Another program is in the middle of an exclusive transaction.
        {"locked, WAL", "wal", "", 40, "database is locked"},
        {"locked, rollback journal", "delete", "", 40, "database is locked"},
        // No file may grow past 512 bytes: the store cannot write a page, nor its WAL index.
        {"full", "", "ulimit -f 1;", 40, "disk I/O error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeStore(dir, {{"PlayerMoney", 40}, {"CurrentLevelCount", 2}});
        const std::string file = dir / "data/progress.sqlite";
        Values before;
        test::Run r;
        {
            Connection other(file);
            before = other.Read();
            if (!c.journal.empty()) {
                other.Exec("PRAGMA journal_mode=" + c.journal);
                other.Exec("BEGIN EXCLUSIVE");
                other.Exec("UPDATE store SET value = value WHERE key = 'PlayerMoney'");
            }
            r = RunGame(kPlay + " --data-dir " + dir / "data", dir, c.prefix);
            if (!c.journal.empty()) other.Exec("ROLLBACK");
        }
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Occurrences(r.err, kNotice), 1) << r.err;
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
        EXPECT_EQ(Occurrences(r.err, c.reason), 1) << r.err;
        const auto summary = nlohmann::json::parse(r.out);
        EXPECT_GE(summary["money"].get<int>(), c.moneyAtLeast) << r.out;
        EXPECT_EQ(Connection(file).Read(), before) << "nothing stored changed";
    }
}

// SQLite would open a FIFO and wait for a writer for ever: RunGame's timeout turns that into a failure.
TEST(StoreRun, AStorePathThatIsNotAFilePlaysFromNothingAndIsLeftAsItWas) {
    namespace fs = std::filesystem;
    struct Case {
        std::string name;
        std::string path;  // made in the data dir, not a regular file
        bool fifo;
        std::string kind;
    };
    const Case cases[] = {
        {"a directory", "progress.sqlite", false, "a directory"},
        {"a FIFO", "progress.sqlite", true, "a FIFO"},
        {"a FIFO where its log goes", "progress.sqlite-wal", true, "a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir.Path() / "data");
        const std::string path = dir / ("data/" + c.path);
        if (c.fifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        } else {
            fs::create_directories(fs::path(path) / "inside");
        }
        const test::Run r = RunGame(kPlay + " --data-dir " + dir / "data", dir);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Occurrences(r.err, kNotice), 1) << r.err;
        EXPECT_NE(r.err.find(path + " is " + c.kind), std::string::npos) << r.err;
        EXPECT_EQ(fs::status(path).type(), c.fifo ? fs::file_type::fifo : fs::file_type::directory);
        if (!c.fifo) {
            EXPECT_TRUE(fs::is_directory(fs::path(path) / "inside"));
        }
    }
}

// The game and its content where `asUser` can reach them: the checkout may lie in a folder only its
// owner can enter (a clone in a fresh `mktemp -d`). Empty when even the temp folder is out of reach.
std::string ReachableGame(const TempDir& dir, const std::string& asUser) {
    namespace fs = std::filesystem;
    const fs::path place = dir.Path() / "game";
    fs::create_directories(place);
    std::error_code ec;
    fs::create_hard_link(OOBLECK_EXE, place / "oobleck", ec);
    if (ec) fs::copy_file(OOBLECK_EXE, place / "oobleck", ec);
    fs::copy(OOBLECK_SOURCE_CONTENT, place / "content", fs::copy_options::recursive, ec);
    if (ec) return {};
    const std::string exe = (place / "oobleck").string();
    const std::string probe =
        asUser + " test -x " + exe + " -a -r " + (place / "content/scenes/main.json").string();
    if (std::system(probe.c_str()) != 0) return {};
    return exe + " --content " + (place / "content").string();
}

// Root writes whatever the modes say, so as root the game runs as nobody, for whom they hold.
TEST(StoreRun, AReadOnlyDataDirPlaysFromWhatItHolds) {
    std::string asUser;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null") != 0)
            GTEST_SKIP() << "missing install: root, and no setpriv (util-linux) to drop it";
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    }
    TempDir reach;
    ASSERT_EQ(chmod(reach.Path().c_str(), 0755), 0);
    const std::string game = ReachableGame(reach, asUser);
    if (game.empty())
        GTEST_SKIP() << "the user the game runs as cannot reach the temp folder " << reach.Path().string();
    struct Case {
        std::string name;
        bool withStore;
        int money;
    };
    const Case cases[] = {{"a read-only store in a read-only folder", true, 40},
                          {"an empty read-only folder", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        const std::string file = dir / "data/progress.sqlite";
        if (c.withStore) {
            MakeStore(dir, {{"PlayerMoney", 40}});
            ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        } else {
            std::filesystem::create_directories(dir.Path() / "data");
        }
        ASSERT_EQ(chmod((dir / "data").c_str(), 0555), 0);
        const test::Run r = test::RunProgram(game, kPlay + " --data-dir " + dir / "data", dir, asUser);
        chmod((dir / "data").c_str(), 0755);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Occurrences(r.err, kNotice), 1) << r.err;
        EXPECT_GE(nlohmann::json::parse(r.out)["money"].get<int>(), c.money) << r.out;
        if (c.withStore) {
            EXPECT_EQ(Connection(file).Read(), (Values{{"PlayerMoney", 40}, {"LastLevelIndex", 0}}));
        }
    }
}

TEST(StoreRun, NegativeStoredValuesCountAsNone) {
    TempDir dir;
    MakeStore(dir, {{"PlayerMoney", -50}, {"CurrentLevelCount", -3}});
    const test::Run r = RunGame("--headless --frames 2 --data-dir " + dir / "data", dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["money"], 0);
    EXPECT_EQ(summary["level_count"], 1);
    EXPECT_EQ(r.err.find(kNotice), std::string::npos) << r.err;
}

}  // namespace
}  // namespace oob
