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

}  // namespace oob::store_file
