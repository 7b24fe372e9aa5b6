#include "lib/db_state.h"

#include "lib/format.h"

namespace wv {

ServerDb::ServerDb(Db connection) : db(std::move(connection)) {
  db.exec(wv::format("PRAGMA cache_size = -{}", kCacheKib));
  // Replaces the engine's own folding at commit.
  sqlite3_wal_hook(
      db.handle(),
      [](void* self, sqlite3*, const char*, int pages) {
        static_cast<ServerDb*>(self)->log_pages_ = pages;
        return SQLITE_OK;
      },
      this);
}

void ServerDb::checkpoint_if_due() {
  const std::lock_guard lock(mutex);
  if (log_pages_ < kCheckpointPages) return;
  log_pages_ = 0;
  // Passive, as the engine's: readers and the page's writers are never waited for; what they
  // hold is folded by a later one.
  sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace wv
