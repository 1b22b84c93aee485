// Opening the store's database: the directory, the checks that decide whether a file is a sound store,
// moving a corrupt one aside, and the durability settings. Used by Store::Open only.
#pragma once

#include <filesystem>
#include <string>

struct sqlite3;

namespace oob::store_file {

// The one table; a file whose schema differs in any way is not ours.
inline constexpr const char* kCreateTable =
    "CREATE TABLE store (key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID";

// A ready connection (WAL, synchronous=FULL, table present), or null with `error` naming the path.
sqlite3* OpenFile(const std::filesystem::path& file, std::string& error);
sqlite3* OpenMemory();
// The store's directory, created when missing; false with `error` naming it.
bool MakeDirectory(const std::filesystem::path& file, std::string& error);
// Empty when a write can start now; else why not (another program holds the lock, the file is read-only).
std::string ProbeWrite(sqlite3* db);
// Copies the rows that can be read from `from` (a connection or a file opened read-only) into `to`.
void CopyRows(sqlite3* from, sqlite3* to);
void CopyReadableRows(const std::filesystem::path& file, sqlite3* to);

}  // namespace oob::store_file
