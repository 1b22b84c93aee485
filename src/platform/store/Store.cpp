/*
 * Keeps integers under string keys in one SQLite table, through six statements prepared once per
 * connection and reused. A store opened for play moves to an in-memory database when its file
 * cannot be written: the rows are copied, the statements prepared again and the failed call
 * repeated. An empty _file marks a store that is already in memory, which ends that retry.
 * Single-key calls hold a Use while they touch a statement, and it must be gone before the
 * connection is swapped. One store at a time may be registered as the current one; the
 * registration does not own it.
 */
#include "platform/store/Store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cassert>
#include <limits>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/store/StoreFile.h"

namespace oob {
namespace {

Store*& CurrentStore() {
    static Store* store = nullptr;
    return store;
}

// Bindings point into the caller's key, so every use ends with a reset before returning.
class Use {
public:
    Use(sqlite3_stmt* stmt, std::string_view key) : _stmt(stmt) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so the key's characters
        // must outlive this object.
        sqlite3_bind_text(_stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    ~Use() {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    sqlite3_stmt* operator*() const { return _stmt; }

private:
    sqlite3_stmt* _stmt;
};

}  // namespace

std::unique_ptr<Store> Store::Open(const std::filesystem::path& file, std::string* error) {
    std::string message;
    sqlite3* db = store_file::OpenFile(file, message);
    std::unique_ptr<Store> store;
    if (db) {
        store.reset(new Store(db, file));
        // On failure the reset runs the destructor, which finalizes whatever was prepared and
        // closes the connection.
        if (!store->Prepare(&message)) store.reset();
    }
    if (!store && error) *error = message;
    return store;
}

// Returns null only when the directory cannot be made; other failures end in an in-memory store,
// with the reason in *notice.
std::unique_ptr<Store> Store::OpenForPlay(const std::filesystem::path& file, std::string* error,
                                          std::string* notice) {
    std::string message;
    if (!store_file::MakeDirectory(file, message)) {
        if (error) *error = message;
        return nullptr;
    }
    // Another game starting on the same file holds its lock while it sets the file up, and SQLite
    // answers some of those conflicts at once rather than through the busy wait: try again for a
    // moment before playing in memory.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::unique_ptr<Store> store;
    for (;;) {
        message.clear();
        store = Open(file, &message);
        if (store) {
            // A file can open and still refuse writes, so a write is tried before the store is
            // accepted; an empty message means it worked.
            message = store_file::ProbeWrite(store->_db);
            if (message.empty()) {
                store->_forPlay = true;
                return store;
            }
            message = fmt::format("cannot write the store {}: {}", file.string(), message);
            store.reset();
        }
        const bool locked = message.find("locked") != std::string::npos || message.find("busy") != std::string::npos;
        // Only lock conflicts are worth another try, every 20 ms until the two seconds are up; a
        // different error goes straight to memory.
        if (!locked || std::chrono::steady_clock::now() >= giveUp) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    store = OpenInMemory();
    store_file::CopyReadableRows(file, store->_db);
    if (notice) *notice = message + "; progress will not be kept";
    return store;
}

std::unique_ptr<Store> Store::OpenInMemory() {
    sqlite3* db = store_file::OpenMemory();
    assert(db && "an in-memory database could not be opened");
    std::unique_ptr<Store> store(new Store(db, {}));
    [[maybe_unused]] bool prepared = store->Prepare(nullptr);
    assert(prepared && "the store's statements do not compile");
    return store;
}

Store& Store::Current() {
    assert(CurrentStore() && "Store::SetCurrent was not called before gameplay used the store");
    return *CurrentStore();
}

void Store::SetCurrent(Store* store) { CurrentStore() = store; }

Store::Store(sqlite3* db, std::filesystem::path file) : _db(db), _file(std::move(file)) {}

// Statements go before the connection, because sqlite3_close refuses to close one that still has
// unfinalized statements.
Store::~Store() {
    if (CurrentStore() == this) CurrentStore() = nullptr;
    Finalize();
    sqlite3_close(_db);
}

void Store::Finalize() {
    sqlite3_finalize(_get);
    sqlite3_finalize(_set);
    sqlite3_finalize(_delete);
    sqlite3_finalize(_begin);
    sqlite3_finalize(_commit);
    sqlite3_finalize(_rollback);
    // Finalizing null does nothing, so clearing the pointers lets Finalize run again after a
    // Prepare that stopped partway.
    _get = _set = _delete = _begin = _commit = _rollback = nullptr;
}

// No Use may be alive here, since its statement is finalized. The reason must be the caller's own
// copy, as SQLite's error text belongs to the connection being closed.
bool Store::CarryOnInMemory(std::string_view what, std::string_view key, std::string_view reason) {
    Log::Format("store {}: {} {}: {}; progress will not be kept from now on", _file.string(), what, key,
                reason);
    sqlite3* memory = store_file::OpenMemory();
    if (!memory) return false;
    store_file::CopyRows(_db, memory);
    Finalize();
    sqlite3_close(_db);
    _db = memory;
    // Cleared only after the log line has named the file; from here a failed write is reported
    // instead of moving the store again.
    _file.clear();
    return Prepare(nullptr);
}

bool Store::Prepare(std::string* error) {
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {"SELECT value FROM store WHERE key = ?1", &_get},
        {"INSERT INTO store (key, value) VALUES (?1, ?2)"
         " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
         &_set},
        {"DELETE FROM store WHERE key = ?1", &_delete},
        // Immediate: the write lock is taken before the read, so no other writer comes between them.
        {"BEGIN IMMEDIATE", &_begin},
        {"COMMIT", &_commit},
        {"ROLLBACK", &_rollback},
    };
    for (auto [sql, stmt] : statements) {
        if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
            if (error) *error = "cannot prepare the store " + _file.string() + ": " + sqlite3_errmsg(_db);
            return false;
        }
    }
    return true;
}

// Gives 0 for an absent key and for a failed read alike; HasKey tells an absent key from a stored
// 0.
std::int32_t Store::GetInt(std::string_view key) const {
    Use use(_get, key);
    int rc = sqlite3_step(*use);
    if (rc == SQLITE_ROW) return sqlite3_column_int(*use, 0);
    if (rc != SQLITE_DONE) LogFailure("cannot read", key);
    return 0;
}

bool Store::HasKey(std::string_view key) const {
    Use use(_get, key);
    int rc = sqlite3_step(*use);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("cannot read", key);
    return rc == SQLITE_ROW;
}

bool Store::SetInt(std::string_view key, std::int32_t value) {
    std::string reason;
    {
        // This inner scope resets the statement before CarryOnInMemory finalizes it.
        Use use(_set, key);
        sqlite3_bind_int(*use, 2, value);
        if (sqlite3_step(*use) == SQLITE_DONE) return true;
        if (!_forPlay || _file.empty()) {
            LogFailure("cannot write", key);
            return false;
        }
        reason = sqlite3_errmsg(_db);
    }
    return CarryOnInMemory("cannot write", key, reason) && SetInt(key, value);
}

// Raises the stored value to the floor, then adds: with floor 0, stored 5 and delta -3 give 2,
// while delta -8 gives -3 and is refused with the row unchanged. An absent key counts as 0. An
// empty result means either a refusal or a failed write.
std::optional<std::int32_t> Store::AddInt(std::string_view key, std::int64_t delta, std::int32_t floor) {
    constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
    const auto step = [this](sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE;
    };
    std::string reason;
    if (step(_begin)) {
        std::int64_t stored = 0;
        bool read = false;
        {
            Use use(_get, key);
            const int rc = sqlite3_step(*use);
            if (rc == SQLITE_ROW) stored = sqlite3_column_int64(*use, 0);
            read = rc == SQLITE_ROW || rc == SQLITE_DONE;
        }
        // The delta bounded first, so that the sum cannot overflow 64 bits whatever the caller passed.
        const std::int64_t sum =
            std::max<std::int64_t>(stored, floor) + std::clamp(delta, 2 * kLow, 2 * kHigh);
        // Saturates at the 32-bit limits: stored 100 plus a huge delta, bounded to 4294967294,
        // ends as 2147483647.
        const auto value = static_cast<std::int32_t>(std::clamp(sum, kLow, kHigh));
        if (read && value < floor) {
            step(_rollback);
            return std::nullopt;
        }
        bool written = false;
        if (read) {
            Use use(_set, key);
            sqlite3_bind_int(*use, 2, value);
            written = sqlite3_step(*use) == SQLITE_DONE;
        }
        if (written && step(_commit)) return value;
        // Copied before the rollback, whose own outcome replaces the connection's error. A failed
        // commit can leave the transaction open, hence the rollback.
        reason = sqlite3_errmsg(_db);
        step(_rollback);
    } else {
        reason = sqlite3_errmsg(_db);
    }
    if (!_forPlay || _file.empty()) {
        // LogFailure would read the error afresh, after the rollback has overwritten it, so the
        // saved reason is logged.
        Log::Format("store {}: cannot write {}: {}",
                    _file.empty() ? std::string("(in memory)") : _file.string(), key, reason);
        return std::nullopt;
    }
    if (!CarryOnInMemory("cannot write", key, reason)) return std::nullopt;
    return AddInt(key, delta, floor);
}

// Deleting an absent key also succeeds, since the statement finishes normally without touching a
// row.
bool Store::DeleteKey(std::string_view key) {
    std::string reason;
    {
        Use use(_delete, key);
        if (sqlite3_step(*use) == SQLITE_DONE) return true;
        if (!_forPlay || _file.empty()) {
            LogFailure("cannot delete", key);
            return false;
        }
        reason = sqlite3_errmsg(_db);
    }
    return CarryOnInMemory("cannot delete", key, reason) && DeleteKey(key);
}

// Called before the statement's reset, while the connection still holds the step's error.
void Store::LogFailure(std::string_view what, std::string_view key) const {
    Log::Format("store {}: {} {}: {}", _file.empty() ? std::string("(in memory)") : _file.string(), what, key,
                sqlite3_errmsg(_db));
}

}  // namespace oob
