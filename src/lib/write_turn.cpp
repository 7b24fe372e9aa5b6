/*
 * Hands the write turn to connections in ticket order through one process-wide mutex and condition
 * variable. take draws the next ticket and waits until serving reaches it; release advances
 * serving and wakes every waiter.
 */
#include "lib/write_turn.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace wv {
namespace {

// Tickets in the order writers ask; the turn passes from one ticket to the next.
struct Turns {
  std::mutex mutex;
  std::condition_variable passed;
  std::uint64_t issued = 0;
  std::uint64_t serving = 0;
  sqlite3* holder = nullptr;
};

Turns& turns() {
  static Turns shared;
  return shared;
}

}  // namespace

WriteTurn& WriteTurn::operator=(WriteTurn&& other) noexcept {
  if (this != &other) {
    release();
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

WriteTurn WriteTurn::take(sqlite3* db) {
  Turns& t = turns();
  std::unique_lock lock(t.mutex);
  // The holding connection asking again gets an empty turn whose release does nothing, so only the
  // outer owner advances the queue.
  if (t.holder == db) return {};
  const std::uint64_t ticket = t.issued++;
  t.passed.wait(lock, [&] { return t.serving == ticket; });
  t.holder = db;
  WriteTurn turn;
  turn.db_ = db;
  return turn;
}

void WriteTurn::release() {
  if (!db_) return;
  Turns& t = turns();
  {
    const std::lock_guard lock(t.mutex);
    t.holder = nullptr;
    ++t.serving;
  }
  t.passed.notify_all();
  db_ = nullptr;
}

}  // namespace wv
