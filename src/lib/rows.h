#pragma once

#include "lib/error.h"
#include "lib/sql.h"

namespace wv {

// Steps through the rows, handing each to `add`. A row that does not read as the record's types
// is left out, and an engine error while stepping ends the list there, as if the rows had run
// out: only preparing and binding can fail the caller.
template <class Add>
void read_rows_leniently(Statement& stmt, Add&& add) {
  for (;;) {
    try {
      if (!stmt.step()) return;
    } catch (const Error&) {
      return;
    }
    try {
      add(static_cast<const Statement&>(stmt));
    } catch (const Error&) {
    }
  }
}

}  // namespace wv
