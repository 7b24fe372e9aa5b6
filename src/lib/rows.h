#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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

// The first row of a lookup as `read` makes it; none when there is no row, the row does not read
// or the query fails.
template <class Read, class... Values>
auto first_row(const Db& db, std::string_view sql, Read read, const Values&... values)
    -> std::optional<std::invoke_result_t<Read&, const Statement&>> {
  try {
    Statement stmt = db.prepare(sql);
    stmt.bind(values...);
    if (stmt.step()) return read(std::as_const(stmt));
  } catch (const Error&) {
  }
  return std::nullopt;
}

// The text or the integer in the first column of a lookup's first row, leniently as above.
template <class... Values>
std::optional<std::string> first_text(const Db& db, std::string_view sql, const Values&... values) {
  return first_row(
      db, sql, [](const Statement& row) { return row.text(0); }, values...);
}

template <class... Values>
std::optional<std::int64_t> first_integer(const Db& db, std::string_view sql,
                                          const Values&... values) {
  return first_row(
      db, sql, [](const Statement& row) { return row.integer(0); }, values...);
}

}  // namespace wv
