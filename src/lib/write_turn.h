#pragma once

#include <sqlite3.h>

namespace wv {

// The program's connections write one at a time, in the order they ask. The engine's own wait
// for a busy file gives up after its time-out, so a long write on one connection (a large
// Blueprint, an import) would fail the other connection's writes; a writer waiting here waits
// exactly as long as the writes ahead of it. Reads take no turn: the log lets them run beside a
// write.
//
// A held turn belongs to a connection; taking it again on that connection takes nothing, so a
// write inside a transaction that holds the turn goes straight on.
class WriteTurn {
 public:
  WriteTurn() = default;
  WriteTurn(WriteTurn&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  WriteTurn& operator=(WriteTurn&& other) noexcept;
  WriteTurn(const WriteTurn&) = delete;
  WriteTurn& operator=(const WriteTurn&) = delete;
  ~WriteTurn() { release(); }

  // Waits for the writers ahead and takes the turn for `db`; an empty turn when `db` holds it.
  static WriteTurn take(sqlite3* db);

  // Gives the turn to the next writer; nothing when none is held.
  void release();
  explicit operator bool() const { return db_ != nullptr; }

 private:
  sqlite3* db_ = nullptr;  // the connection holding the turn through this object
};

}  // namespace wv
