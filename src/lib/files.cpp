#include "lib/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/error.h"
#include "lib/format.h"

namespace wv {
namespace {

struct FileDescriptor {
  int fd;
  ~FileDescriptor() { ::close(fd); }
};

}  // namespace

std::string os_error_text(int code) {
  return wv::format("{} (os error {})", std::strerror(code), code);
}

std::string read_whole_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error(os_error_text(errno));
  const FileDescriptor closer{fd};
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return text;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(os_error_text(errno));
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

void write_whole_file(const std::filesystem::path& path, std::string_view bytes,
                      unsigned permissions, WriteMode how) {
  const int flags =
      O_WRONLY | O_CREAT | O_CLOEXEC | (how == WriteMode::only_new ? O_EXCL : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, permissions);
  if (fd < 0) throw Error(os_error_text(errno));
  const FileDescriptor closer{fd};
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(os_error_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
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
