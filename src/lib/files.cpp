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

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      return false;
    }
    i += len;
  }
  return true;
}

}  // namespace wv
