#pragma once

#include <filesystem>
#include <string_view>

#include "lib/files.h"
#include "lib/folder.h"

namespace wv {

// The lock file an export holds in its root while it writes.
inline constexpr std::string_view kExportLockName = ".wirevane-export.lock";

// Holds an export's root for one export: a lock file in the root, locked through the system, so
// the lock of an export that is killed goes with its process. A second export into the same root
// while one writes is refused at once rather than kept waiting: commands run one at a time, and
// every other command would wait with it. The file is removed when the export is done.
class ExportLock {
 public:
  // Locks the folder, whose path `root` names it in messages. Throws "Another export is writing
  // into <root>; try again when it is done", or, when the lock file cannot be made or locked,
  // "Cannot take the export lock <root>/.wirevane-export.lock: <the system's text>".
  ExportLock(const Folder& folder, const std::filesystem::path& root);
  ExportLock(const ExportLock&) = delete;
  ExportLock& operator=(const ExportLock&) = delete;
  ~ExportLock();

 private:
  Folder folder_;
  FileDescriptor fd_;
};

}  // namespace wv
