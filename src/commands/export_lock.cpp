#include "commands/export_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "commands/export_files.h"
#include "lib/error.h"
#include "lib/format.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// Whether the lock file's name in the folder still names the regular file open as `fd`: a lock
// taken on a file that its holder removed meanwhile holds nothing.
bool still_named(int folder, const std::string& name, int fd) {
  struct stat open_file {
  }, named{};
  return ::fstat(fd, &open_file) == 0 &&
         ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// A link in the lock file's place is refused, never followed.
constexpr int kLockOpen = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

// A new lock file made unnamed, locked, and only then linked into the folder: another export
// never finds it there unheld and takes the folder for one a killed export left. None when the
// folder has the lock file already, or when the file system cannot make one so.
std::optional<FileDescriptor> new_held_lock(int folder, const std::string& name) {
  const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return std::nullopt;
  FileDescriptor lock(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return std::nullopt;
  const std::string open_file = wv::format("/proc/self/fd/{}", fd);
  if (::linkat(AT_FDCWD, open_file.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return std::nullopt;
  }
  return lock;
}

FileDescriptor take_lock(int folder, const fs::path& root, const std::string& name) {
  const auto refused = [&](int code) {
    return Error(wv::format("Cannot take the export lock {}: {}", path_text(root / name),
                            os_error_text(code)));
  };
  for (;;) {
    if (std::optional<FileDescriptor> made = new_held_lock(folder, name)) return std::move(*made);
    const int fd = ::openat(folder, name.c_str(), kLockOpen | O_CREAT, 0644);
    if (fd < 0) throw refused(errno);
    FileDescriptor lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        throw Error(wv::format("Another export is writing into {}; try again when it is done",
                               path_text(root)));
      }
      throw refused(errno);
    }
    if (still_named(folder, name, fd)) return lock;
  }
}

// The lock file of that name that a killed export left in the folder, locked; none when there is
// no such regular file or a live export holds it.
std::optional<FileDescriptor> lock_left_behind(const Folder& folder, const std::string& name) {
  if (folder.kind(name) != Folder::Kind::file) return std::nullopt;
  const int fd = ::openat(folder.fd(), name.c_str(), kLockOpen);
  if (fd < 0) return std::nullopt;
  FileDescriptor lock(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      !still_named(folder.fd(), name, fd)) {
    return std::nullopt;
  }
  return lock;
}

const std::string kWorkLockName(kExportWorkLockName);
const std::string kRootLockName(kExportLockName);

// Removes the hidden folder when it is the work folder of an export whose process is gone.
void remove_if_killed(const Folder& parent, const std::string& name) {
  const std::optional<Folder> work = parent.folder(name);
  if (!work) return;
  const std::optional<FileDescriptor> lock = lock_left_behind(*work, kWorkLockName);
  if (!lock) return;
  work->clear();
  if (work->is_at(parent, name)) parent.remove(name);
}

// Removes the hidden work folders in the folder whose exports are gone.
void clear_work_folders(const Folder& folder) {
  for (const std::string& name : folder.names()) {
    if (!is_partial_file_name(name) || folder.kind(name) != Folder::Kind::folder) continue;
    try {
      remove_if_killed(folder, name);
    } catch (const Error&) {
    }
  }
}

// Whether the folder holds nothing but an export's locks: one that a killed export made and
// wrote nothing into.
bool holds_only_locks(const Folder& folder) {
  for (const std::string& name : folder.names()) {
    if (name != kExportLockName && name != kExportWorkLockName) return false;
  }
  return true;
}

// Clears a folder an export shows its work under: the locks that no live export holds go, and so
// does the folder when a killed export made it and wrote nothing into it.
void clear_root(const Folder& parent, const std::string& name) {
  const std::optional<Folder> root = parent.folder(name);
  if (!root) return;
  // Taking the root's lock and letting it go removes a lock file left behind.
  const ExportLock held(*root, parent.path() / name);
  if (const std::optional<FileDescriptor> work = lock_left_behind(*root, kWorkLockName)) {
    if (holds_only_locks(*root)) {
      root->clear();
      if (root->is_at(parent, name)) parent.remove(name);
      return;
    }
    root->remove(kWorkLockName);
  }
  clear_work_folders(*root);
}

// Whether the entry is a name an export of the root gives its folder: the root's own, or one an
// export without overwrite numbers, "<name> (N)".
bool is_root_name(std::string_view entry, std::string_view root_name) {
  if (entry == root_name) return true;
  const std::size_t open = entry.rfind(" (");
  if (open == std::string_view::npos || !entry.ends_with(')')) return false;
  const std::string_view number = entry.substr(open + 2, entry.size() - open - 3);
  if (number.empty() || number.starts_with('0') ||
      number.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  return fit_file_name(root_name, entry.substr(open)) == entry;
}

}  // namespace

ExportLock::ExportLock(const Folder& folder, const fs::path& root, std::string_view name)
    : folder_(folder.copy()), name_(name), fd_(take_lock(folder_.fd(), root, name_)) {}

// Removed while still held, so whoever opens it next makes a new one.
ExportLock::~ExportLock() { ::unlinkat(folder_.fd(), name_.c_str(), 0); }

void clear_killed_exports(const Folder& parent, std::string_view root_name) {
  try {
    for (const std::string& name : parent.names()) {
      try {
        if (is_partial_file_name(name)) {
          if (parent.kind(name) == Folder::Kind::folder) remove_if_killed(parent, name);
        } else if (is_root_name(name, root_name)) {
          clear_root(parent, name);
        }
      } catch (const Error&) {
      }
    }
  } catch (const Error&) {
  }
}

std::vector<fs::path> stranded_exports(const Folder& parent) {
  std::vector<fs::path> found;
  try {
    for (const std::string& name : parent.names()) {
      if (!is_partial_file_name(name) || parent.kind(name) != Folder::Kind::folder) continue;
      const std::optional<Folder> folder = parent.folder(name);
      if (folder && !folder->has(kWorkLockName) && lock_left_behind(*folder, kRootLockName)) {
        found.push_back(parent.path() / name);
      }
    }
  } catch (const Error&) {
  }
  return found;
}

}  // namespace wv
