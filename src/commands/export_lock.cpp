#include "commands/export_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "commands/export_files.h"
#include "lib/error.h"
#include "lib/format.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

const std::string kLockName(kExportLockName);

// Whether the lock file's name in the folder still names the file open as `fd`: a lock taken on
// a file that its holder removed meanwhile holds nothing.
bool still_named(int folder, int fd) {
  struct stat open_file {
  }, named{};
  return ::fstat(fd, &open_file) == 0 &&
         ::fstatat(folder, kLockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

FileDescriptor take_lock(int folder, const fs::path& root) {
  const auto refused = [&](int code) {
    return Error(wv::format("Cannot take the export lock {}: {}", path_text(root / kLockName),
                            os_error_text(code)));
  };
  for (;;) {
    // A link in the lock file's place is refused, never followed.
    const int fd =
        ::openat(folder, kLockName.c_str(),
                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) throw refused(errno);
    FileDescriptor lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        throw Error(wv::format("Another export is writing into {}; try again when it is done",
                               path_text(root)));
      }
      throw refused(errno);
    }
    if (still_named(folder, fd)) return lock;
  }
}

}  // namespace

ExportLock::ExportLock(const Folder& folder, const fs::path& root)
    : folder_(folder.copy()), fd_(take_lock(folder_.fd(), root)) {}

// Removed while still held, so whoever opens it next makes a new one.
ExportLock::~ExportLock() { ::unlinkat(folder_.fd(), kLockName.c_str(), 0); }

}  // namespace wv
