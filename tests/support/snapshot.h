#pragma once

#include <string>

#include "lib/format.h"
#include "lib/sql.h"

namespace wv::test {

// Every row of every table, each column quoted: equal texts mean an unchanged database.
inline std::string snapshot(const Db& db) {
  std::string out;
  Statement tables = db.prepare(
      "SELECT name, (SELECT group_concat('quote(\"' || c.name || '\")', ' || '','' || ') FROM "
      "pragma_table_info(t.name) c) FROM sqlite_schema t WHERE type = 'table' ORDER BY name");
  while (tables.step()) {
    const std::string table = tables.text(0);
    out += table + ": " +
           db.one(wv::format(R"(SELECT ifnull(group_concat({}, ';'), '') FROM "{}")",
                             tables.text(1), table))
               .text(0) +
           "\n";
  }
  return out;
}

}  // namespace wv::test
