/*
 * Tests a store of int32 values under text keys, kept in an SQLite file or in memory. The file
 * tests share a fixture that gives them a directory of their own and records log lines, so they
 * can check both what was reported and how often. Raw SQLite connections play the other program
 * that damages or locks the file. Open refuses a write it cannot make, while OpenForPlay carries
 * on in memory with the values it had; reopening the file afterwards shows what really reached the
 * disk.
 */
#include "platform/store/Store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"

namespace oob {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The ends of the range a value may have. kMin also serves as the floor in AddInt cases where the
// floor should set no limit of its own.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened reads as an
    // empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    // Whatever the file held before is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL on a plain connection, the way another program (or a damaged disk) would leave a file.
void Exec(const fs::path& file, const std::string& sql, bool keepWal = false) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper; the calling test records the failure and runs on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // SQLite normally copies the WAL into the database and deletes it when the last connection
    // closes. This switch leaves it beside the file, with its changes not yet in the main file.
    if (keepWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The schema the store accepts. A corrupt case that creates this table is therefore rejected for
// its contents and not for its schema.
const char* const kOurTable =
    "CREATE TABLE store (key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;";

class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run in parallel out of each other's
        // files.
        _dir = fs::temp_directory_path() / ("oob-store-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _file = _dir / "store.db";
        Log::SetEchoToStderr(false);
        // The lines are copied into strings because a view may not outlive the call. The listener
        // holds this fixture, so TearDown must put the previous one back before the fixture is
        // destroyed.
        _previous = Log::SetListener([this](std::string_view line) { _log.emplace_back(line); });
    }
    void TearDown() override {
        Log::SetListener(std::move(_previous));
        Log::SetEchoToStderr(true);
        fs::remove_all(_dir);
    }

    std::unique_ptr<Store> OpenOrFail() {
        std::string error;
        auto store = Store::Open(_file, &error);
        // EXPECT, because a function that returns a value cannot use ASSERT. Null can still come
        // back, so callers check it before use.
        EXPECT_NE(store, nullptr) << error;
        return store;
    }

    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> result;
        // The copy's name ends in eight digits, six digits and an optional counter. The whole name
        // must match, so a -wal file moved along with the database is not counted as a second
        // copy.
        const std::regex name(R"(store\.db\.corrupt-\d{8}-\d{6}(-\d+)?)");
        for (const auto& entry : fs::directory_iterator(_dir)) {
            if (std::regex_match(entry.path().filename().string(), name)) result.push_back(entry.path());
        }
        return result;
    }

    fs::path _dir;
    fs::path _file;
    std::vector<std::string> _log;
    Log::Listener _previous;
};

TEST(StoreTest, RoundTripsValuesAndReadsZeroWhenAbsent) {
    auto store = Store::OpenInMemory();
    EXPECT_EQ(store->GetInt("coins"), 0);
    EXPECT_FALSE(store->HasKey("coins"));

    EXPECT_TRUE(store->SetInt("coins", 7));
    EXPECT_TRUE(store->SetInt("coins", 12));
    EXPECT_TRUE(store->SetInt("low", kMin));
    EXPECT_TRUE(store->SetInt("high", kMax));
    // A stored 0 and an absent key both read as 0; only HasKey tells them apart.
    EXPECT_TRUE(store->SetInt("zero", 0));
    EXPECT_EQ(store->GetInt("coins"), 12);
    EXPECT_EQ(store->GetInt("low"), kMin);
    EXPECT_EQ(store->GetInt("high"), kMax);
    EXPECT_TRUE(store->HasKey("zero"));
    EXPECT_EQ(store->GetInt("Coins"), 0) << "keys are case-sensitive";

    EXPECT_TRUE(store->DeleteKey("coins"));
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_EQ(store->GetInt("coins"), 0);
    EXPECT_EQ(store->GetInt("high"), kMax);
}

TEST(StoreTest, AddIntChangesTheStoredValueWithinItsFloorAndTheLimits) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> stored;  // nothing: the key is absent
        std::int64_t delta;
        std::int32_t floor;
        std::optional<std::int32_t> result;  // nothing: refused, and the value stays
    };
    // The stored value is first raised to the floor, so -50 with floor 0 plus 1 gives 1. A sum
    // below the floor is refused: 3 - 4 = -1. A sum outside int32 is limited to its ends, and that
    // comes before the refusal: kMin + 1 - 5 gives kMin although the plain sum is below the floor.
    const Case cases[] = {
        {"absent counts as 0", std::nullopt, 3, kMin, 3},
        {"adds to what is there", 40, 2, kMin, 42},
        {"spends down to the floor", 5, -5, 0, 0},
        {"refuses to go below the floor", 3, -4, 0, std::nullopt},
        {"a value below the floor counts as the floor", -50, 1, 0, 1},
        {"saturates high", kMax - 1, 5, kMin, kMax},
        {"saturates low", kMin + 1, -5, kMin, kMin},
        {"a delta beyond 32 bits saturates", 0, std::int64_t{1} << 40, kMin, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = Store::OpenInMemory();
        if (c.stored) {
            ASSERT_TRUE(store->SetInt("money", *c.stored));
        }
        EXPECT_EQ(store->AddInt("money", c.delta, c.floor), c.result);
        const std::int32_t expected = c.result ? *c.result : c.stored.value_or(0);
        EXPECT_EQ(store->GetInt("money"), expected);
        // This asks whether the optionals hold anything, not whether the number is nonzero:
        // spending 5 down to 0 still leaves the key in place.
        EXPECT_EQ(store->HasKey("money"), c.stored || c.result);
    }
}

TEST(StoreTest, CurrentIsTheInstalledStoreUntilItCloses) {
    auto store = Store::OpenInMemory();
    // SetCurrent gets a plain pointer; the unique_ptr here still owns the store.
    Store::SetCurrent(store.get());
    Store::Current().SetInt("level", 3);
    EXPECT_EQ(store->GetInt("level"), 3);
    store.reset();
#ifndef NDEBUG
    // With the installed store gone, Current must stop the program with a message naming
    // SetCurrent. The death happens in a child process, and the check is compiled only when NDEBUG
    // is not defined.
    EXPECT_DEATH(Store::Current(), "SetCurrent");
#endif
}

TEST_F(StoreFileTest, ValuesSurviveCloseAndReopen) {
    {
        // The inner block closes this store, so the values read below come from the file and not
        // from an open connection.
        auto store = OpenOrFail();
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(store->SetInt("money", 1234));
        EXPECT_TRUE(store->SetInt("low", kMin));
        EXPECT_TRUE(store->SetInt("high", kMax));
        EXPECT_TRUE(store->SetInt("gone", 5));
        EXPECT_TRUE(store->DeleteKey("gone"));
    }
    auto store = OpenOrFail();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("money"), 1234);
    EXPECT_EQ(store->GetInt("low"), kMin);
    EXPECT_EQ(store->GetInt("high"), kMax);
    EXPECT_FALSE(store->HasKey("gone"));
    // The message is evaluated only on failure, when the log has at least one line, so front() is
    // not called on an empty vector.
    EXPECT_TRUE(_log.empty()) << _log.front();
    EXPECT_TRUE(MovedAside().empty());
}

struct CorruptCase {
    const char* name;
    // Gets the path where the store will be opened and leaves a damaged file there, with a WAL
    // beside it in some cases.
    std::function<void(const fs::path&)> make;
};

TEST_F(StoreFileTest, CorruptFileIsMovedAsideUntouchedAndAFreshStoreStarts) {
    const CorruptCase cases[] = {
        {"garbage bytes with a WAL beside them",
         [](const fs::path& f) {
             WriteBytes(f, std::string(3000, '\x5a') + "not a database");
             // += appends to the file name, where / would add a path component.
             WriteBytes(fs::path(f) += "-wal", "garbage wal");
         }},
        {"damaged page",
         [](const fs::path& f) {
             Exec(f, std::string(kOurTable) +
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                         " INSERT INTO store SELECT printf('key%05d', i), i FROM n;");
             // Opening for both reading and writing keeps the existing contents; writing alone
             // would truncate the file.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             // With 4096-byte pages this is byte 12304, 16 bytes into the fourth page. The 2000
             // rows make the table long enough to reach that far, and the file's header stays
             // intact.
             io.seekp(3 * 4096 + 16);
             io << std::string(1500, '\xff');
         }},
        {"freelist count that quick_check disputes",
         [](const fs::path& f) {
             // Deleting the upper 1000 rows frees pages, so the file has a real free list for the
             // false count to disagree with.
             Exec(f, std::string(kOurTable) +
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                         " INSERT INTO store SELECT printf('key%05d', i), i FROM n;"
                         " DELETE FROM store WHERE value > 1000;");
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(36);  // the header's count of free pages
             // The length is given because the bytes start with zeros, where << would stop. The
             // header's numbers are big-endian, so this claims 99 free pages.
             io.write("\0\0\0\x63", 4);
         }},
        {"foreign schema",
         [](const fs::path& f) { Exec(f, "CREATE TABLE scores (name TEXT, points REAL);"); }},
        {"text value",
         [](const fs::path& f) {
             // An INTEGER column in SQLite still stores text that does not look like a number, so
             // this insert succeeds and the bad value is found only on opening.
             Exec(f, std::string(kOurTable) + "INSERT INTO store VALUES ('coins', 'many');");
         }},
        {"value past int32",
         [](const fs::path& f) {
             // One more than kMax. SQLite integers have 64 bits, so the table itself accepts it.
             Exec(f, std::string(kOurTable) + "INSERT INTO store VALUES ('coins', 2147483648);");
         }},
        {"bad value still in the WAL",
         [](const fs::path& f) {
             // 1.5 cannot become an integer without loss, so SQLite keeps it as a real. The row
             // exists only in the WAL: a check of the main file alone would find nothing wrong.
             Exec(
                 f,
                 std::string(kOurTable) + "PRAGMA journal_mode=WAL; INSERT INTO store VALUES ('coins', 1.5);",
                 true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts in an empty directory, so the single copy expected below can only be
        // its own.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _log.clear();
        c.make(_file);
        // Taken before the store opens, to prove that the copy moved aside is the damaged file
        // byte for byte.
        const std::string bytes = ReadBytes(_file);
        const fs::path wal = fs::path(_file) += "-wal";
        const bool hadWal = fs::exists(wal);
        const std::string walBytes = hadWal ? ReadBytes(wal) : "";

        auto store = OpenOrFail();
        ASSERT_NE(store, nullptr);
        auto aside = MovedAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), bytes);
        if (hadWal) {
            // The WAL moves with its database under the matching name, so SQLite can still pair
            // the two if someone tries to recover the data.
            EXPECT_EQ(ReadBytes(fs::path(aside[0]) += "-wal"), walBytes);
        }
        ASSERT_EQ(_log.size(), 1u);
        EXPECT_THAT(_log[0], Not(HasSubstr("\n")));
        EXPECT_THAT(_log[0], HasSubstr(_file.string() + " is corrupt"));
        EXPECT_THAT(_log[0], HasSubstr(aside[0].string()));

        EXPECT_EQ(store->GetInt("coins"), 0);
        EXPECT_TRUE(store->SetInt("coins", 3));
        store.reset();
        EXPECT_EQ(OpenOrFail()->GetInt("coins"), 3);
        // Still the one line from the first opening: the fresh store opened again without
        // complaint.
        EXPECT_EQ(_log.size(), 1u);
    }
}

TEST_F(StoreFileTest, RepeatedCorruptionNeverOverwritesAnEarlierCopy) {
    WriteBytes(_file, std::string(600, 'a'));
    // The returned store lives only for this statement, so the file is closed before it is removed
    // and damaged again.
    ASSERT_NE(OpenOrFail(), nullptr);
    fs::remove(_file);
    WriteBytes(_file, std::string(600, 'b'));
    ASSERT_NE(OpenOrFail(), nullptr);

    std::vector<std::string> contents;
    for (const auto& path : MovedAside()) contents.push_back(ReadBytes(path));
    // The two moves can fall within the same second, so the time in the name is not enough to keep
    // the copies apart. Directory order is unspecified, hence the unordered match.
    EXPECT_THAT(contents, ::testing::UnorderedElementsAre(std::string(600, 'a'), std::string(600, 'b')));
}

TEST_F(StoreFileTest, FailedWriteReportsFalseAndKeepsTheOldValue) {
    auto store = OpenOrFail();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->SetInt("money", 5));

    // Another connection holding the write lock fails a write for root as for anyone.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(_file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, before any change is made. The store can still
    // read, as the check of the old value below needs.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store->SetInt("money", 9));
    EXPECT_EQ(store->GetInt("money"), 5);
    ASSERT_EQ(_log.size(), 1u);
    EXPECT_THAT(_log[0], HasSubstr(_file.string()));
    EXPECT_THAT(_log[0], HasSubstr("locked"));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(store->GetInt("money"), 5);
    // Reopening shows that the old value is in the file too, and that the failed write did not
    // appear once the lock was released.
    store.reset();
    store = OpenOrFail();
    EXPECT_EQ(store->GetInt("money"), 5);
    EXPECT_TRUE(store->SetInt("money", 9));
    EXPECT_EQ(store->GetInt("money"), 9);
}

// Two games on one data dir: every increment a connection was told is done is in the store, however
// the two connections' writes interleave. (One that waited too long for the lock is refused instead,
// which a loaded machine can make happen: those are not counted.)
TEST_F(StoreFileTest, IncrementsFromTwoConnectionsAtOnceAreAllKept) {
    constexpr int kEach = 300;
    auto first = OpenOrFail();
    auto second = OpenOrFail();
    ASSERT_TRUE(first && second);
    const auto add = [](Store* store) {
        int done = 0;
        for (int i = 0; i < kEach; ++i) {
            // This tests whether the optional holds a result, so an add that was refused is not
            // counted.
            if (store->AddInt("money", 1, 0)) ++done;
            // Coins come a frame or more apart: a tight loop would only starve the other connection.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done;
    };
    auto other = std::async(std::launch::async, add, second.get());
    // This thread adds through its own connection while the other runs, so no Store is used by two
    // threads.
    const int mine = add(first.get());
    const int theirs = other.get();
    EXPECT_GT(mine, 0);
    EXPECT_GT(theirs, 0);
    // If both connections read the same value and each wrote it back plus one, an increment would
    // be lost and the total would fall short. With 300 and 298 done, the store must hold 598.
    EXPECT_EQ(OpenOrFail()->GetInt("money"), mine + theirs);
}

TEST_F(StoreFileTest, UnwritablePlaceGivesNullAndAnErrorNamingIt) {
    WriteBytes(_dir / "blocker", "a regular file");
    fs::create_directories(_dir / "a-directory");
    // The first path needs a directory where a regular file stands, the second needs a file where
    // a directory stands. Both fail even for root, which permission bits would not ensure.
    const fs::path places[] = {_dir / "blocker" / "sub" / "store.db", _dir / "a-directory"};
    for (const auto& place : places) {
        SCOPED_TRACE(place.string());
        std::string error;
        EXPECT_EQ(Store::Open(place, &error), nullptr);
        EXPECT_THAT(error, HasSubstr(place.string()));
    }
    EXPECT_EQ(ReadBytes(_dir / "blocker"), "a regular file");
}

}  // namespace
}  // namespace oob

namespace oob {
namespace {

TEST_F(StoreFileTest, ForPlayALockTakenDuringTheRunMovesTheValuesIntoMemoryWithOneLine) {
    std::string error, notice;
    auto store = Store::OpenForPlay(_file, &error, &notice);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(notice, "");
    // These two values reach the file before the lock is taken; they are what it must still hold
    // at the end.
    ASSERT_TRUE(store->SetInt("money", 5));
    ASSERT_TRUE(store->SetInt("level", 2));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(_file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The game goes on with what it had and what it wins, without keeping it.
    EXPECT_TRUE(store->SetInt("money", 9));
    EXPECT_TRUE(store->SetInt("money", 12));
    // A delete must work on the copy in memory too, while the file keeps its level of 2.
    EXPECT_TRUE(store->DeleteKey("level"));
    EXPECT_EQ(store->GetInt("money"), 12);
    EXPECT_FALSE(store->HasKey("level"));
    EXPECT_TRUE(store->KeptInMemory());
    // Three changes were made under the lock, but only the move into memory is reported, not each
    // change after it.
    ASSERT_EQ(_log.size(), 1u);
    EXPECT_THAT(_log[0], HasSubstr(_file.string()));
    EXPECT_THAT(_log[0], HasSubstr("database is locked"));
    EXPECT_THAT(_log[0], HasSubstr("progress will not be kept"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    store.reset();
    store = OpenOrFail();
    // The file has the values from before the lock: neither the 9 nor the 12 was written later,
    // when the lock was gone or the store closed.
    EXPECT_EQ(store->GetInt("money"), 5);
    EXPECT_EQ(store->GetInt("level"), 2);
}

TEST_F(StoreFileTest, ForPlayAStoreThatCannotBeWrittenGivesItsValuesInMemoryAndANotice) {
    {
        auto store = OpenOrFail();
        ASSERT_TRUE(store->SetInt("money", 7));
    }
    struct Case {
        std::string name;
        std::string sql;  // what another connection holds while the game opens
        std::string inNotice;
        int money;
    };
    // The second case also changes the value to 8 without committing, so the game must see 7, the
    // last committed value. Leaving WAL mode needs the file to itself, so the stores opened
    // earlier must be closed by then.
    const Case cases[] = {
        {"write lock, WAL", "BEGIN IMMEDIATE", "database is locked", 7},
        {"exclusive, rollback journal",
         "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; UPDATE store SET value = 8", "database is locked", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(_file.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, c.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(other);
        std::string error, notice;
        auto store = Store::OpenForPlay(_file, &error, &notice);
        ASSERT_NE(store, nullptr) << error;
        EXPECT_THAT(notice, HasSubstr(_file.string()));
        EXPECT_THAT(notice, HasSubstr(c.inNotice));
        EXPECT_THAT(notice, HasSubstr("progress will not be kept"));
        EXPECT_TRUE(store->KeptInMemory());
        EXPECT_EQ(store->GetInt("money"), c.money);
        EXPECT_TRUE(store->SetInt("money", 100));
        EXPECT_EQ(store->GetInt("money"), 100);
        store.reset();
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Neither the 100 set in memory nor the 8 that was rolled back is in the file.
        EXPECT_EQ(OpenOrFail()->GetInt("money"), 7);
    }
    // A problem met while opening is handed back in the notice and not logged, unlike a lock that
    // comes during the run.
    EXPECT_TRUE(_log.empty()) << _log.front();
    EXPECT_TRUE(MovedAside().empty());
}

TEST_F(StoreFileTest, ForPlayADirectoryThatCannotBeMadeIsStillAnError) {
    WriteBytes(_dir / "blocker", "a regular file");
    std::string error, notice;
    // A lock leaves values that can be played with in memory, but a directory that cannot be made
    // gives null, and the error names that directory.
    EXPECT_EQ(Store::OpenForPlay(_dir / "blocker" / "sub" / "store.db", &error, &notice), nullptr);
    EXPECT_THAT(error, HasSubstr((_dir / "blocker" / "sub").string()));
    EXPECT_EQ(ReadBytes(_dir / "blocker"), "a regular file");
}

}  // namespace
}  // namespace oob
