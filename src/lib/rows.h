#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/error.h"
#include "lib/sql.h"

namespace wv {

// What an engine error on the first step means to a lenient reader.
enum class FirstStep {
  may_fail,      // the statement could not run: the caller fails
  ends_the_list  // as if there were no rows
};

// Steps through the rows, handing each to `add`. A row that does not read as the record's types
// is left out, and an engine error after the first step ends the list at the rows read so far.
template <class Add>
void read_readable_rows(Statement& stmt, Add&& add, FirstStep first_step = FirstStep::may_fail) {
  for (bool first = true;; first = false) {
    try {
      if (!stmt.step()) return;
    } catch (const Error&) {
      if (first && first_step == FirstStep::may_fail) throw;
      return;
    }
    try {
      add(static_cast<const Statement&>(stmt));
    } catch (const Error&) {
    }
  }
}

// The text in the first row's first column of a lookup; none when there is no row, the value is
// not text or the query fails.
template <class... Values>
std::optional<std::string> first_text(const Db& db, std::string_view sql, const Values&... values) {
  try {
    Statement stmt = db.prepare(sql);
    stmt.bind(values...);
    if (stmt.step()) return stmt.text(0);
  } catch (const Error&) {
  }
  return std::nullopt;
}

// The integer in the first row's first column of a lookup; none when there is no row, the value
// is not an integer or the query fails.
template <class... Values>
std::optional<std::int64_t> first_integer(const Db& db, std::string_view sql,
                                          const Values&... values) {
  try {
    Statement stmt = db.prepare(sql);
    stmt.bind(values...);
    if (stmt.step()) return stmt.integer(0);
  } catch (const Error&) {
  }
  return std::nullopt;
}

}  // namespace wv
