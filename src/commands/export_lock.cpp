#include "commands/export_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "commands/export_files.h"
#include "lib/error.h"
#include "lib/format.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// Opens the lock file, making it when it is not there; a link in its place is refused.
FileDescriptor open_lock_file(const fs::path& path) {
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) throw Error(os_error_text(errno));
  return FileDescriptor(fd);
}

// Whether the path still names the file open as `fd`: a lock taken on a file that its holder
// removed meanwhile holds nothing.
bool still_named(const fs::path& path, int fd) {
  struct stat open_file {
  }, named{};
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

FileDescriptor take_lock(const fs::path& root, const fs::path& path) {
  for (;;) {
    FileDescriptor fd = open_lock_file(path);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        throw Error(wv::format("Another export is writing into {}; try again when it is done",
                               path_text(root)));
      }
      throw Error(os_error_text(errno));
    }
    if (still_named(path, fd.get())) return fd;
  }
}

}  // namespace

ExportLock::ExportLock(const fs::path& root)
    : path_(root / kExportLockName), fd_(take_lock(root, path_)) {}

// Removed while still held, so whoever opens it next makes a new one.
ExportLock::~ExportLock() { ::unlink(path_.c_str()); }

}  // namespace wv
