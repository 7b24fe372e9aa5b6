#pragma once

#include <mutex>

#include "lib/format.h"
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
struct ServerDb {
  static constexpr int kCacheKib = 40 * 1024;
  explicit ServerDb(Db connection) : db(std::move(connection)) {
    db.exec(wv::format("PRAGMA cache_size = -{}", kCacheKib));
  }
  std::mutex mutex;
  Db db;
};

}  // namespace wv
