#include "platform/store/StoreFile.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <ctime>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/InputFile.h"
#include "platform/core/Log.h"

namespace oob::store_file {
namespace fs = std::filesystem;

namespace {

// Long enough to ride out another game's start on the same file (its schema and first writes, slower
// under a sanitizer or a loaded disk: at 200 ms a second game sometimes gave up and played in memory),
// short enough that a file another program keeps locked costs a moment, not the session.
constexpr int kBusyTimeoutMs = 1000;

// Files that belong to a database and move with it.
constexpr std::array<std::string_view, 3> kCompanions = {"-wal", "-shm", "-journal"};

using Rows = std::vector<std::vector<std::string>>;

// After a successful query rc is SQLITE_OK, not the SQLITE_DONE that SQLite itself ends with.
struct Result {
    int rc = SQLITE_OK;
    std::string message;
};

// Runs the first statement in sql to its end, gathering each row as text if rows is given; NULL
// becomes an empty string.
Result Query(sqlite3* db, const char* sql, Rows* rows = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Put back to OK so the loop condition steps again; the loop is left only with SQLITE_DONE
        // or an error.
        rc = SQLITE_OK;
        if (!rows) continue;
        auto& row = rows->emplace_back();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = sqlite3_column_text(stmt, i);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    Result result;
    // The message is copied before later calls on the connection can replace it. After a failed
    // prepare stmt is null, which sqlite3_finalize accepts.
    if (rc != SQLITE_DONE) result = {rc, sqlite3_errmsg(db)};
    sqlite3_finalize(stmt);
    return result;
}

// Fresh means a readable database with no schema entries, as a newly created file has. Failed
// means that the file could not be judged, so nothing may be concluded about its contents.
enum class Verdict { Sound, Fresh, Corrupt, Failed };

struct Checked {
    Verdict verdict;
    std::string reason;
};

// quick_check reports one problem a line, possibly thousands: the log gets the gist on one line.
std::string Gist(const std::string& text) {
    constexpr std::size_t kLimit = 160;
    std::string gist;
    for (char c : text) {
        if (c == '\n') c = ' ';
        // Text of exactly 160 bytes comes back whole; with 161, the first 160 are kept and "..."
        // is added.
        if (gist.size() == kLimit) return gist + "...";
        gist += c;
    }
    return gist;
}

Checked FromError(const Result& result) {
    // Extended codes keep the primary one in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xff is 11, SQLITE_CORRUPT.
    int primary = result.rc & 0xff;
    bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    return {damaged ? Verdict::Corrupt : Verdict::Failed, result.message};
}

// Only reads, so a file found wanting is moved aside exactly as it was.
Checked Check(sqlite3* db) {
    Rows rows;
    if (auto r = Query(db, "PRAGMA quick_check", &rows); r.rc != SQLITE_OK) return FromError(r);
    if (rows.empty() || rows[0].empty() || rows[0][0] != "ok") {
        std::string first = rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
        return {Verdict::Corrupt, "quick_check: " + Gist(first)};
    }
    rows.clear();
    if (auto r = Query(db, "SELECT sql FROM sqlite_master", &rows); r.rc != SQLITE_OK) {
        return FromError(r);
    }
    if (rows.empty()) return {Verdict::Fresh, {}};
    // The stored SQL must equal kCreateTable to the letter, and an extra table or index fails too.
    // Changing that constant, even in its spacing, would therefore make existing stores count as
    // corrupt and be moved aside.
    if (rows.size() != 1 || rows[0][0] != kCreateTable) {
        return {Verdict::Corrupt, "its schema is not a store's"};
    }
    rows.clear();
    // SQLite types belong to values, not columns, so the rows need their own test. Without the
    // range check, 2147483648 would pass here and come out of Store::GetInt as -2147483648.
    // quote() makes a value of whatever type printable, and one bad row is enough to decide.
    auto r = Query(db,
                   "SELECT quote(key), quote(value) FROM store WHERE typeof(key) <> 'text'"
                   " OR typeof(value) <> 'integer' OR value NOT BETWEEN -2147483648 AND 2147483647"
                   " LIMIT 1",
                   &rows);
    if (r.rc != SQLITE_OK) return FromError(r);
    if (!rows.empty()) {
        return {Verdict::Corrupt,
                fmt::format("a row is not a text key with a 32-bit integer: key {}, value {}",
                            Gist(rows[0][0]), Gist(rows[0][1]))};
    }
    return {Verdict::Sound, {}};
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += std::string(suffix);
    return result;
}

bool Present(const fs::path& path) {
    std::error_code ec;
    // Looks at the link itself, so a dangling symlink still counts as present.
    return fs::exists(fs::symlink_status(path, ec));
}

// A rename replaces an existing target on POSIX, so a name is free only if neither it nor a
// companion of it exists.
bool Taken(const fs::path& base) {
    if (Present(base)) return true;
    for (auto companion : kCompanions) {
        if (Present(WithSuffix(base, companion))) return true;
    }
    return false;
}

fs::path AsideName(const fs::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path base = WithSuffix(file, std::string(".corrupt-") + stamp);
    fs::path name = base;
    // A second file moved aside within the same second gets "-2" after the stamp, the next one
    // "-3"; the number is added to base each time, so suffixes don't pile up.
    for (int n = 2; Taken(name); ++n) name = WithSuffix(base, fmt::format("-{}", n));
    return name;
}

// Companions first: a main file left without its WAL would be opened as a different database, while
// a WAL left without its main file would be thrown away by the next open.
bool MoveAside(const fs::path& file, const fs::path& aside, std::string& error) {
    std::error_code ec;
    for (auto companion : kCompanions) {
        fs::path from = WithSuffix(file, companion);
        if (!Present(from)) continue;
        fs::rename(from, WithSuffix(aside, companion), ec);
        if (ec) {
            error = fmt::format("cannot move {} aside: {}", from.string(), ec.message());
            return false;
        }
    }
    fs::rename(file, aside, ec);
    if (ec) {
        error = fmt::format("cannot move the corrupt store {} aside to {}: {}", file.string(), aside.string(),
                            ec.message());
        return false;
    }
    return true;
}

// SQLite opens whatever the path names: a FIFO there (or at a companion's name) would block the open
// for ever, and a device would be read as a database. Empty when each is a regular file or absent.
std::string NotAFile(const fs::path& file) {
    for (std::string_view suffix : {std::string_view(), kCompanions[0], kCompanions[1], kCompanions[2]}) {
        const fs::path path = WithSuffix(file, suffix);
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return fmt::format("{} is {}, not a file", path.string(), FileKindName(info.st_mode));
    }
    return {};
}

// The caller builds message before this runs, so text taken from the connection is already copied
// when it closes.
sqlite3* Fail(sqlite3* db, std::string& error, std::string message) {
    error = std::move(message);
    sqlite3_close(db);
    return nullptr;
}

sqlite3* OpenChecked(const fs::path& file, std::string& error, bool mayMoveAside) {
    const std::string name = file.string();
    if (std::string why = NotAFile(file); !why.empty()) {
        error = fmt::format("cannot read the store {}: {}", name, why);
        return nullptr;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        return Fail(
            db, error,
            fmt::format("cannot open the store {}: {}", name, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Closing would otherwise fold the WAL of a file we are about to move aside into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    Checked checked = Check(db);
    if (checked.verdict == Verdict::Failed) {
        return Fail(db, error, fmt::format("cannot read the store {}: {}", name, checked.reason));
    }
    if (checked.verdict == Verdict::Corrupt) {
        sqlite3_close(db);
        if (!mayMoveAside) {
            error = fmt::format("the fresh store {} reads as corrupt: {}", name, checked.reason);
            return nullptr;
        }
        fs::path aside = AsideName(file);
        if (!MoveAside(file, aside, error)) return nullptr;
        Log::Format("store {} is corrupt ({}); moved it to {} and started a fresh store", name,
                    checked.reason, aside.string());
        return OpenChecked(file, error, false);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    if (sqlite3_db_readonly(db, "main") == 1) {
        return Fail(db, error, fmt::format("cannot write the store {}: the file is read-only", name));
    }
    Rows mode;
    if (auto r = Query(db, "PRAGMA journal_mode=WAL", &mode); r.rc != SQLITE_OK) {
        return Fail(db, error, fmt::format("cannot write the store {}: {}", name, r.message));
    }
    if (mode.empty() || mode[0].empty() || mode[0][0] != "wal") {
        Log::Format("store {}: WAL is not available here, journal mode stays {}", name,
                    mode.empty() || mode[0].empty() ? "unknown" : mode[0][0]);
    }
    if (auto r = Query(db, "PRAGMA synchronous=FULL"); r.rc != SQLITE_OK) {
        return Fail(db, error, fmt::format("cannot configure the store {}: {}", name, r.message));
    }
    if (checked.verdict == Verdict::Fresh) {
        // Another game starting on the same fresh data dir may have made the table since we looked.
        const std::string create = std::string(kCreateTable).replace(0, 12, "CREATE TABLE IF NOT EXISTS");
        if (auto r = Query(db, create.c_str()); r.rc != SQLITE_OK) {
            return Fail(db, error, fmt::format("cannot write the store {}: {}", name, r.message));
        }
        if (Checked again = Check(db); again.verdict != Verdict::Sound) {
            return Fail(db, error,
                        fmt::format("cannot start the store {}: {}", name,
                                    again.reason.empty() ? "no table after creating it" : again.reason));
        }
    }
    return db;
}

}  // namespace

bool MakeDirectory(const fs::path& file, std::string& error) {
    fs::path dir = file.parent_path();
    // A bare file name has no directory part and lies in the current directory, so there is
    // nothing to create.
    if (dir.empty()) return true;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = fmt::format("cannot create the directory {} for the store {}: {}", dir.string(),
                            file.string(), ec.message());
        return false;
    }
    return true;
}

sqlite3* OpenFile(const fs::path& file, std::string& error) {
    if (!MakeDirectory(file, error)) return nullptr;
    return OpenChecked(file, error, true);
}

std::string ProbeWrite(sqlite3* db) {
    // Takes the write lock and lets it go at once; nothing is written.
    if (auto r = Query(db, "BEGIN IMMEDIATE"); r.rc != SQLITE_OK) return r.message;
    Query(db, "ROLLBACK");
    return {};
}

// Copies what it can and reports nothing: a read error ends the loop with the earlier rows kept,
// and a failed insert loses just that row.
void CopyRows(sqlite3* from, sqlite3* to) {
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    if (sqlite3_prepare_v2(from, "SELECT key, value FROM store", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(to, "INSERT OR REPLACE INTO store (key, value) VALUES (?1, ?2)", -1, &write,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(read) == SQLITE_ROW) {
            // Binding the value itself carries its type over without a trip through text.
            sqlite3_bind_value(write, 1, sqlite3_column_value(read, 0));
            sqlite3_bind_value(write, 2, sqlite3_column_value(read, 1));
            sqlite3_step(write);
            // A statement must be reset before new values can be bound to it.
            sqlite3_reset(write);
        }
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
}

void CopyReadableRows(const fs::path& file, sqlite3* to) {
    if (!NotAFile(file).empty()) return;
    std::string uri = "file:";
    for (char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            uri += fmt::format("%{:02x}", static_cast<unsigned char>(c));
        } else {
            uri += c;
        }
    }
    // Read-only first; when even that fails (no room for the WAL index, a lock held), the file as it
    // lies on disk, without locks: enough to show the player's progress, and nothing is written.
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        sqlite3* db = nullptr;
        const std::string name = uri + mode;
        bool copied = false;
        if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            // Only a file that reads as a sound store lends its values; a damaged one lends nothing.
            if (Check(db).verdict == Verdict::Sound) {
                CopyRows(db, to);
                copied = true;
            }
        }
        sqlite3_close(db);
        if (copied) return;
    }
}

// Each ":memory:" connection is a separate, empty database that vanishes when closed, so the table
// is created here each time and no check is needed.
sqlite3* OpenMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        Query(db, kCreateTable).rc != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

}  // namespace oob::store_file
