#pragma once

#include <string>
#include <string_view>

#include "lib/sql.h"

namespace wv {

// The page cache of a connection, in KiB: room for the dirty pages of a bulk write.
inline constexpr int kBulkCacheKib = 256 * 1024;

// Opens (creating when missing) the database file and brings it to the current layout.
// Throws Error with the engine's message.
Db open_database(const std::string& path);

// Whether the table has the column; a failing check answers false.
bool column_exists(const Db& db, std::string_view table, std::string_view column);

}  // namespace wv
