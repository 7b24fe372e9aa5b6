/*
 * Works inside a folder through its open descriptor, each lookup and change made relative to it
 * with the *at calls, so a path renamed or swapped above it redirects nothing. Lookups by name
 * never follow links and count only regular files and folders; opens add O_NOFOLLOW and
 * O_NONBLOCK, and folder and read answer as absent an entry that changed between look and open.
 * Writes land in a new part file that is then renamed, and moves that must not replace use
 * renameat2 with a fallback when its flags are refused.
 */
#include "lib/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "lib/error.h"

namespace wv {
namespace {

// O_NOFOLLOW refuses a link in the last place; O_NONBLOCK keeps an open from waiting, should a
// pipe take the place of a file between the look and the open.
constexpr int kNoFollow = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

// Lets unique_ptr close the listing; closedir also closes the descriptor fdopendir took over.
struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// An open listing of a folder, through a descriptor of its own so it has its own position.
std::unique_ptr<DIR, DirClose> open_listing(int folder_fd) {
  const int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Error(os_error_text(errno));
  DIR* raw = ::fdopendir(fd);
  if (!raw) {
    // errno is kept before close can change it; fdopendir did not take the descriptor on failure,
    // so it is closed here.
    const int code = errno;
    ::close(fd);
    throw Error(os_error_text(code));
  }
  return std::unique_ptr<DIR, DirClose>(raw);
}

// The next entry other than "." and ".."; null at the end.
const dirent* next_entry(DIR* dir) {
  for (;;) {
    // readdir answers null both at the end and on error; only errno, cleared first, tells them
    // apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      if (errno != 0) throw Error(os_error_text(errno));
      return nullptr;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") return entry;
  }
}

// Renames unless the new name is taken, answering 0 or the system's error number; a file system
// that cannot refuse at once is asked first.
int rename_no_replace(int from_fd, const std::string& from, int to_fd, const std::string& to) {
  if (::renameat2(from_fd, from.c_str(), to_fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only the codes for a flag the system or file system lacks fall back; EEXIST and other failures
  // are answered as they are.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  struct stat info {};
  // The fallback looks without following links, so a link of that name also counts as taken.
  if (::fstatat(to_fd, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(from_fd, from.c_str(), to_fd, to.c_str()) == 0 ? 0 : errno;
}

void throw_on(int code) {
  if (code != 0) throw Error(os_error_text(code));
}

// What an open that found something other than what was looked at says.
bool changed_since_look(int code) {
  // ELOOP is a link met under O_NOFOLLOW and ENOTDIR a non-folder under O_DIRECTORY; like ENOENT,
  // each means the entry changed after the look.
  return code == ENOENT || code == ELOOP || code == ENOTDIR || code == ENXIO;
}

}  // namespace

Folder Folder::open(const std::filesystem::path& path) {
  refuse_nul(path.native());
  // No O_NOFOLLOW here, so links along the path and at its end are followed; O_DIRECTORY refuses
  // anything else.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw Error(os_error_text(errno));
  return Folder(FileDescriptor(fd), path);
}

Folder Folder::copy() const {
  const int fd = ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) throw Error(os_error_text(errno));
  return Folder(FileDescriptor(fd), path_);
}

std::optional<Folder::Kind> Folder::kind(std::string_view name) const {
  struct stat info {};
  // The name is copied to get a terminated string; a link answers its own type, which is neither
  // kind.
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
  // Only a regular file throws; a link, pipe or device by that name answers none.
  if (*found == Kind::file) throw Error(os_error_text(ENOTDIR));
  const int fd = ::openat(fd_.get(), std::string(name).c_str(), kNoFollow | O_DIRECTORY);
  if (fd < 0) {
    if (changed_since_look(errno)) return std::nullopt;
    throw Error(os_error_text(errno));
  }
  return Folder(FileDescriptor(fd), path_ / name);
}

std::vector<Folder::Entry> Folder::entries() const {
  const auto dir = open_listing(fd_.get());
  std::vector<Entry> entries;
  while (const dirent* entry = next_entry(dir.get())) {
    const std::string_view name = entry->d_name;
    // The listing's own type spares a lookup per entry; links, pipes and the like are left out.
    if (entry->d_type == DT_REG) {
      entries.push_back({std::string(name), Kind::file});
    } else if (entry->d_type == DT_DIR) {
      entries.push_back({std::string(name), Kind::folder});
    } else if (entry->d_type == DT_UNKNOWN) {
      // Some file systems leave the type to a look of its own.
      if (const auto found = kind(name)) entries.push_back({std::string(name), *found});
    }
  }
  return entries;
}

std::vector<std::string> Folder::names() const {
  const auto dir = open_listing(fd_.get());
  std::vector<std::string> names;
  while (const dirent* entry = next_entry(dir.get())) names.emplace_back(entry->d_name);
  return names;
}

bool Folder::has(std::string_view name) const {
  struct stat info {};
  return ::fstatat(fd_.get(), std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

Folder Folder::make_folder(std::string_view name) const {
  const std::string entry(name);
  if (::mkdirat(fd_.get(), entry.c_str(), 0777) != 0) {
    int code = errno;
    struct stat info {};
    // A link in the way is removed and the folder made in its place; unlinkat takes the link, not
    // what it leads to. A failing step leaves its errno.
    if (code == EEXIST && ::fstatat(fd_.get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
      code = ::unlinkat(fd_.get(), entry.c_str(), 0) == 0 &&
                     ::mkdirat(fd_.get(), entry.c_str(), 0777) == 0
                 ? 0
                 : errno;
    } else if (code == EEXIST && kind(name) == Kind::folder) {
      code = 0;
    }
    if (code != 0) throw Error(os_error_text(code));
  }
  const int fd = ::openat(fd_.get(), entry.c_str(), kNoFollow | O_DIRECTORY);
  if (fd < 0) throw Error(os_error_text(errno));
  return Folder(FileDescriptor(fd), path_ / name);
}

void Folder::write(std::string_view name, std::string_view bytes) const {
  // O_EXCL with O_NOFOLLOW: the part file is created here, never an entry or link already there.
  const std::string part = new_partial_file_name();
  const int fd =
      ::openat(fd_.get(), part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) throw Error(os_error_text(errno));
  try {
    const FileDescriptor file(fd);
    write_all(fd, bytes);
  } catch (const Error&) {
    ::unlinkat(fd_.get(), part.c_str(), 0);
    throw;
  }
  // The rename replaces the named entry in one step, so a reader finds the old file or the whole
  // new one.
  if (::renameat(fd_.get(), part.c_str(), fd_.get(), std::string(name).c_str()) != 0) {
    const int code = errno;
    ::unlinkat(fd_.get(), part.c_str(), 0);
    throw Error(os_error_text(code));
  }
}

void Folder::move(std::string_view name, const Folder& to) const {
  const std::string entry(name);
  throw_on(rename_no_replace(fd_.get(), entry, to.fd_.get(), entry));
}

bool Folder::move_if_free(std::string_view name, const Folder& to,
                          std::string_view new_name) const {
  const int code =
      rename_no_replace(fd_.get(), std::string(name), to.fd_.get(), std::string(new_name));
  if (code == EEXIST) return false;
  throw_on(code);
  return true;
}

void Folder::move_over(std::string_view name, const Folder& to, std::string_view new_name) const {
  if (::renameat(fd_.get(), std::string(name).c_str(), to.fd_.get(),
                 std::string(new_name).c_str()) != 0) {
    throw Error(os_error_text(errno));
  }
}

void Folder::rename(std::string_view from, std::string_view to) const {
  throw_on(rename_no_replace(fd_.get(), std::string(from), fd_.get(), std::string(to)));
}

void Folder::remove(std::string_view name) const {
  const std::string entry(name);
  // Unlinking first handles files and links, and ENOENT counts as done; a folder is refused with
  // EISDIR or EPERM, which leads to emptying it.
  if (::unlinkat(fd_.get(), entry.c_str(), 0) == 0 || errno == ENOENT) return;
  if (errno != EISDIR && errno != EPERM) throw Error(os_error_text(errno));
  const int fd = ::openat(fd_.get(), entry.c_str(), kNoFollow | O_DIRECTORY);
  if (fd < 0) throw Error(os_error_text(errno));
  // Emptied through its own descriptor, recursing once per level of nesting, before the empty
  // folder is removed.
  Folder(FileDescriptor(fd), path_ / name).clear();
  if (::unlinkat(fd_.get(), entry.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    throw Error(os_error_text(errno));
  }
}

void Folder::clear() const {
  // names, not entries, so links and special files go too; a link goes, what it leads to stays.
  for (const std::string& name : names()) remove(name);
}

bool Folder::is_at(const Folder& parent, std::string_view name) const {
  struct stat own {
  }, named{};
  // A removed folder has no links left; the same device and inode show the name still holds it, so
  // a folder made there after a move answers false.
  return ::fstat(fd_.get(), &own) == 0 && own.st_nlink > 0 &&
         ::fstatat(parent.fd_.get(), std::string(name).c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

void Folder::exchange(std::string_view a, std::string_view b) const {
  const std::string first(a), second(b);
  if (::renameat2(fd_.get(), first.c_str(), fd_.get(), second.c_str(), RENAME_EXCHANGE) == 0) {
    return;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) throw Error(os_error_text(errno));
  // The fallback takes three renames, during which `b` is briefly missing from the folder.
  const std::string aside = new_partial_file_name();
  if (::renameat(fd_.get(), second.c_str(), fd_.get(), aside.c_str()) != 0) {
    throw Error(os_error_text(errno));
  }
  if (::renameat(fd_.get(), first.c_str(), fd_.get(), second.c_str()) != 0) {
    const int code = errno;
    ::renameat(fd_.get(), aside.c_str(), fd_.get(), second.c_str());
    throw Error(os_error_text(code));
  }
  if (::renameat(fd_.get(), aside.c_str(), fd_.get(), first.c_str()) != 0) {
    throw Error(os_error_text(errno));
  }
}

std::optional<std::string> Folder::read(std::string_view name) const {
  // Looks first, so links and special files answer none without an open, and a folder throws.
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
  // The opened descriptor is checked again, as the entry may have changed since the look.
  if (::fstat(fd, &info) != 0) throw Error(os_error_text(errno));
  if (S_ISDIR(info.st_mode)) throw Error(os_error_text(EISDIR));
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return read_to_end(fd, std::string().max_size());
}

}  // namespace wv
