// The persistent integer store: 32-bit values by string key in one SQLite file, durable once a write
// returns. The app opens it at start and installs it with SetCurrent; gameplay reads and writes
// progress and money through Store::Current().
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace oob {

class Store {
public:
    // Creates the file and its directory when missing. A corrupt or foreign file is moved aside to
    // `<file>.corrupt-YYYYMMDD-HHMMSS` with one log line, and a fresh store starts in its place.
    // Null, with `error` naming the path, when the directory or the file cannot be created or written.
    static std::unique_ptr<Store> Open(const std::filesystem::path& file, std::string* error);
    // What the game opens: like Open, but a store that exists and cannot be kept (read-only, locked by
    // another program, a full disk, not a file) still gives a store that holds what could be read, in
    // memory, with `notice` saying that progress will not be kept. Null, with `error`, only when the
    // directory cannot be created. The file itself is never changed in that case.
    static std::unique_ptr<Store> OpenForPlay(const std::filesystem::path& file, std::string* error,
                                              std::string* notice);
    // Nothing reaches the disk: for tests and sandboxes.
    static std::unique_ptr<Store> OpenInMemory();

    // The process's store; asserts that one was set.
    static Store& Current();
    static void SetCurrent(Store* store);

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // 0 when absent.
    std::int32_t GetInt(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    // True once committed. On failure: one log line naming the file and the error; the old value stays.
    // A store opened for play instead carries on in memory after the first failed write, with one
    // log line saying progress will not be kept from then on.
    bool SetInt(std::string_view key, std::int32_t value);
    // A balance's change, read and written in one transaction, so that another process writing the
    // same file between our read and our write loses nothing: the stored value (0 when absent, and
    // raised to `floor` when below it) plus `delta`, saturating at the 32-bit limits. The new value;
    // nothing, and no change, when that would lie below `floor` or the write failed (logged, and for
    // play carried on in memory, as SetInt).
    std::optional<std::int32_t> AddInt(std::string_view key, std::int64_t delta,
                                       std::int32_t floor = INT32_MIN);
    bool DeleteKey(std::string_view key);

#ifdef __EMSCRIPTEN__
    bool KeptInMemory() const { return _file.empty(); }
    const std::filesystem::path& File() const { return _file; }

private:
    // The browser's store (StoreWeb.cpp): items in localStorage named after _file, or _memory when
    // _file is empty.
    explicit Store(std::filesystem::path file);
    std::optional<std::int32_t> Read(std::string_view key) const;
    bool Write(std::string_view key, std::optional<std::int32_t> value);

    std::map<std::string, std::int32_t, std::less<>> _memory;
    std::filesystem::path _file;
    bool _forPlay = false;
#else
    // Writes go to memory only (opened for play on a file that cannot be kept, or since a write failed).
    bool KeptInMemory() const { return _db && _file.empty(); }

    // Empty for an in-memory store.
    const std::filesystem::path& File() const { return _file; }

private:
    Store(sqlite3* db, std::filesystem::path file);
    bool Prepare(std::string* error);
    void LogFailure(std::string_view what, std::string_view key) const;
    // A write to the file failed: the values move into memory and the game goes on without keeping them.
    bool CarryOnInMemory(std::string_view what, std::string_view key, std::string_view reason);
    void Finalize();

    sqlite3* _db = nullptr;
    std::filesystem::path _file;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _begin = nullptr;
    sqlite3_stmt* _commit = nullptr;
    sqlite3_stmt* _rollback = nullptr;
    bool _forPlay = false;
#endif
};

}  // namespace oob
