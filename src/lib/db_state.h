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

// The server's connection behind its own lock; never locked together with DbState.
struct ServerDb {
  explicit ServerDb(Db connection) : db(std::move(connection)) {}
  std::mutex mutex;
  Db db;
};

}  // namespace wv
