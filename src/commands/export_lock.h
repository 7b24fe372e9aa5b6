#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/files.h"
#include "lib/folder.h"

namespace wv {

// The lock file an export holds in its root while it writes.
inline constexpr std::string_view kExportLockName = ".wirevane-export.lock";
// The lock file an export holds in the hidden work folder it writes into, so a folder left by a
// killed export is told from one that is still being written.
inline constexpr std::string_view kExportWorkLockName = ".wirevane-export-work.lock";

// Holds an export's root for one export: a lock file in the root, locked through the system, so
// the lock of an export that is killed goes with its process. A second export into the same root
// while one writes is refused at once rather than kept waiting: commands run one at a time, and
// every other command would wait with it. The file is removed when the export is done.
class ExportLock {
 public:
  // Locks the folder, whose path `root` names it in messages. Throws "Another export is writing
  // into <root>; try again when it is done", or, when the lock file cannot be made or locked,
  // "Cannot take the export lock <root>/.wirevane-export.lock: <the system's text>".
  ExportLock(const Folder& folder, const std::filesystem::path& root,
             std::string_view name = kExportLockName);
  ExportLock(const ExportLock&) = delete;
  ExportLock& operator=(const ExportLock&) = delete;
  ~ExportLock();

 private:
  Folder folder_;
  std::string name_;
  FileDescriptor fd_;
};

// Clears what killed exports left beside `root_name` in `parent` and in it: the hidden work
// folders (".<uuid>.part" folders whose work lock no live export holds) go with everything in
// them, and the locks that no live export holds are removed from the root and from the numbered
// folders "<root_name> (N)" of exports without overwrite; a root that holds nothing but such
// locks, one a killed export made and wrote nothing into, goes. Nothing else is removed, a
// regular file of such a name neither; nothing is followed through a link, and a failure leaves
// the rest as it is.
void clear_killed_exports(const Folder& parent, std::string_view root_name);

// The hidden folders in `parent` that an export stopped after it exchanged its folders left
// holding the earlier export and the user's files not yet moved: a free lock of the root in them
// and no work lock. They are kept; the answers name them.
std::vector<std::filesystem::path> stranded_exports(const Folder& parent);

}  // namespace wv
