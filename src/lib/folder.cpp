#include "lib/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "lib/error.h"

namespace wv {
namespace {

// O_NOFOLLOW refuses a link in the last place; O_NONBLOCK keeps an open from waiting, should a
// pipe take the place of a file between the look and the open.
constexpr int kNoFollow = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// What an open that found something other than what was looked at says.
bool changed_since_look(int code) {
  return code == ENOENT || code == ELOOP || code == ENOTDIR || code == ENXIO;
}

}  // namespace

Folder Folder::open(const std::filesystem::path& path) {
  refuse_nul(path.native());
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw Error(os_error_text(errno));
  return Folder(FileDescriptor(fd), path);
}

std::optional<Folder::Kind> Folder::kind(std::string_view name) const {
  struct stat info {};
  if (::fstatat(fd_.get(), std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  if (S_ISREG(info.st_mode)) return Kind::file;
  if (S_ISDIR(info.st_mode)) return Kind::folder;
  return std::nullopt;
}

std::optional<Folder> Folder::folder(std::string_view name) const {
  const std::optional<Kind> found = kind(name);
  if (!found) return std::nullopt;
  if (*found == Kind::file) throw Error(os_error_text(ENOTDIR));
  const int fd = ::openat(fd_.get(), std::string(name).c_str(), kNoFollow | O_DIRECTORY);
  if (fd < 0) {
    if (changed_since_look(errno)) return std::nullopt;
    throw Error(os_error_text(errno));
  }
  return Folder(FileDescriptor(fd), path_ / name);
}

std::vector<Folder::Entry> Folder::entries() const {
  // A descriptor of its own, so the listing has its own position.
  const int fd = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Error(os_error_text(errno));
  DIR* raw = ::fdopendir(fd);
  if (!raw) {
    const int code = errno;
    ::close(fd);
    throw Error(os_error_text(code));
  }
  const std::unique_ptr<DIR, DirClose> dir(raw);
  std::vector<Entry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) throw Error(os_error_text(errno));
      return entries;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type == DT_REG) {
      entries.push_back({std::string(name), Kind::file});
    } else if (entry->d_type == DT_DIR) {
      entries.push_back({std::string(name), Kind::folder});
    } else if (entry->d_type == DT_UNKNOWN) {
      // Some file systems leave the type to a look of its own.
      if (const auto found = kind(name)) entries.push_back({std::string(name), *found});
    }
  }
}

std::optional<std::string> Folder::read(std::string_view name) const {
  const std::optional<Kind> found = kind(name);
  if (!found) return std::nullopt;
  if (*found == Kind::folder) throw Error(os_error_text(EISDIR));
  const int fd = ::openat(fd_.get(), std::string(name).c_str(), kNoFollow);
  if (fd < 0) {
    if (changed_since_look(errno)) return std::nullopt;
    throw Error(os_error_text(errno));
  }
  const FileDescriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw Error(os_error_text(errno));
  if (S_ISDIR(info.st_mode)) throw Error(os_error_text(EISDIR));
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return read_to_end(fd, std::string().max_size());
}

}  // namespace wv
