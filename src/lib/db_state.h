#pragma once

#include <mutex>

#include "lib/sql.h"

namespace wv {

// The command side's connection behind its lock; managed state of the application.
struct DbState {
  explicit DbState(Db connection) : db(std::move(connection)) {}
  std::mutex mutex;
  Db db;
};

// The server's connection behind its own lock; never locked together with DbState. Its page
// cache is smaller than the command side's: while a 50 MiB Blueprint is written its body is held
// too, and the two together must stay within the server's memory bound. 40 MiB holds the
// random-id index pages that such a Blueprint keeps going back to.
//
// Its log is folded into the database after the answer instead of inside the commit, where the
// engine would do it: after a large Blueprint that takes longer than the rest of the commit, and
// the editor need not wait for it.
struct ServerDb {
  static constexpr int kCacheKib = 40 * 1024;
  // As often as the engine folds the log by default.
  static constexpr int kCheckpointPages = 1000;

  explicit ServerDb(Db connection);
  ServerDb(const ServerDb&) = delete;
  ServerDb& operator=(const ServerDb&) = delete;

  // Folds the log into the database once the last commit left it this long; takes the lock.
  void checkpoint_if_due();

  std::mutex mutex;
  Db db;

 private:
  int log_pages_ = 0;  // as the last commit left the log; under the lock
};

}  // namespace wv
