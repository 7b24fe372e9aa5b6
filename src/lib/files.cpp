/*
 * Reads and writes whole files through POSIX descriptors, owns a descriptor, names partial files
 * and words system errors. Each failure throws Error with os_error_text, "<strerror text> (os
 * error N)". The readers open a descriptor held by FileDescriptor and drain it through
 * read_to_end, whose limit caps the result; write_whole_file opens by WriteMode and fills the file
 * through write_all.
 */
#include "lib/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/error.h"
#include "lib/format.h"
#include "lib/ids.h"

namespace wv {
namespace {

constexpr std::string_view kPartPrefix = ".";
constexpr std::string_view kPartSuffix = ".part";

std::string too_large(std::size_t limit) {
  // Whole MiB, rounded down by integer division: a limit of 52428800 reads "50 MiB".
  return wv::format("file is larger than {} MiB", limit / (1024 * 1024));
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // A move onto itself would otherwise close the descriptor it keeps.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

std::string read_to_end(int fd, std::size_t limit) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return text;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(os_error_text(errno));
    }
    // Checked before appending, so the text never passes the limit: with limit 100, 90 bytes held
    // and 20 more read, it throws.
    if (text.size() + static_cast<std::size_t>(n) > limit) throw Error(too_large(limit));
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

void write_all(int fd, std::string_view bytes) {
  // A write may take fewer bytes than asked; the loop carries on from the first byte not taken.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(os_error_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string new_partial_file_name() {
  return std::string(kPartPrefix) + new_uuid() + std::string(kPartSuffix);
}

std::string os_error_text(int code) {
  return wv::format("{} (os error {})", std::strerror(code), code);
}

std::string read_whole_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error(os_error_text(errno));
  const FileDescriptor closer(fd);
  // The largest size a string can have, so in effect no limit.
  return read_to_end(fd, std::string().max_size());
}

std::string read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  // Without O_NONBLOCK, opening a pipe waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) throw Error(os_error_text(errno));
  const FileDescriptor closer(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw Error(os_error_text(errno));
  // Checked on the opened descriptor, so what is judged is what will be read.
  if (S_ISDIR(info.st_mode)) throw Error(os_error_text(EISDIR));
  if (!S_ISREG(info.st_mode)) throw Error("not a regular file");
  if (static_cast<std::uint64_t>(info.st_size) > limit) throw Error(too_large(limit));
  // The size is checked again while reading: the file may grow, and some report none.
  return read_to_end(fd, limit);
}

void write_whole_file(const std::filesystem::path& path, std::string_view bytes,
                      unsigned permissions, WriteMode how) {
  // only_new adds O_EXCL, so an existing name fails with EEXIST; both replace modes truncate.
  const int flags =
      O_WRONLY | O_CREAT | O_CLOEXEC | (how == WriteMode::only_new ? O_EXCL : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, permissions);
  if (fd < 0) throw Error(os_error_text(errno));
  const FileDescriptor closer(fd);
  // The mode given at creation does not change a file that was already there.
  if (how == WriteMode::replace_private && ::fchmod(fd, permissions) != 0) {
    throw Error(os_error_text(errno));
  }
  write_all(fd, bytes);
}

bool is_partial_file_name(std::string_view name) {
  // Both ends are stripped and what remains must be UUID text.
  if (!name.starts_with(kPartPrefix) || !name.ends_with(kPartSuffix)) return false;
  name.remove_prefix(kPartPrefix.size());
  name.remove_suffix(kPartSuffix.size());
  return is_uuid_text(name);
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  try {
    return read_whole_file(path);
  } catch (const Error&) {
    return std::nullopt;
  }
}

void refuse_nul(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    throw Error("file name contained an unexpected NUL byte");
  }
}

}  // namespace wv
