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

FileDescriptor take_lock(int folder, const fs::path& root, const std::string& name) {
  const auto refused = [&](int code) {
    return Error(wv::format("Cannot take the export lock {}: {}", path_text(root / name),
                            os_error_text(code)));
  };
  for (;;) {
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

// Removes the hidden folder when it is the work folder of an overwrite whose process is gone.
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

}  // namespace

ExportLock::ExportLock(const Folder& folder, const fs::path& root, std::string_view name)
    : folder_(folder.copy()), name_(name), fd_(take_lock(folder_.fd(), root, name_)) {}

// Removed while still held, so whoever opens it next makes a new one.
ExportLock::~ExportLock() { ::unlinkat(folder_.fd(), name_.c_str(), 0); }

void clear_killed_exports(const Folder& parent, std::string_view root_name) {
  try {
    clear_work_folders(parent);
    if (root_name.empty()) return;
    const std::optional<Folder> root = parent.folder(root_name);
    if (!root) return;
    // Taking the root's lock and letting it go removes a lock file left behind.
    const ExportLock held(*root, parent.path() / root_name);
    if (lock_left_behind(*root, kWorkLockName)) root->remove(kWorkLockName);
    clear_work_folders(*root);
  } catch (const Error&) {
  }
}

}  // namespace wv
