#pragma once

#include <optional>
#include <string>

#include "lib/json.h"
#include "lib/sql.h"

namespace wv {

// What a graph reader does with a node or edge row that does not read as its record: the canvas
// leaves it out and shows the rest, the export fails on it. A pin that does not read is left out
// by both.
enum class BadRow { left_out, fails };

// One function's nodes, each with its "pins" in order, and its "edges":
// {"nodes": [...], "edges": [...]}, as json or ojson.
template <class Json>
Json read_function_graph(const Db& db, const std::string& function_id, BadRow bad_row);

// A function's cached clipboard texts.
struct BglCache {
  std::string bgl_text;
  std::optional<std::string> pseudo_text;
};

// None when nothing is cached; a failing read means the same.
std::optional<BglCache> read_bgl_cache(const Db& db, const std::string& function_id);

}  // namespace wv
