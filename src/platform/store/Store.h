// The persistent integer store: 32-bit values by string key in one SQLite file, durable once a write
// returns. The app opens it at start and installs it with SetCurrent; gameplay reads and writes
// progress and money through Store::Current().
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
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
    bool SetInt(std::string_view key, std::int32_t value);
    bool DeleteKey(std::string_view key);

    // Empty for an in-memory store.
    const std::filesystem::path& File() const { return _file; }

private:
    Store(sqlite3* db, std::filesystem::path file);
    bool Prepare(std::string* error);
    void LogFailure(std::string_view what, std::string_view key) const;

    sqlite3* _db = nullptr;
    std::filesystem::path _file;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _delete = nullptr;
};

}  // namespace oob
