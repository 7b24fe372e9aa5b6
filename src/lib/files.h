#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace wv {

// An open file descriptor, closed with the object.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }

 private:
  int fd_;
};

// Everything left in the open file, at most `limit` bytes; more is the error "file is larger than
// N MiB". Throws Error with the system's text.
std::string read_to_end(int fd, std::size_t limit);

// The whole file as bytes. Throws Error with the system's text, "<message> (os error N)".
std::string read_whole_file(const std::filesystem::path& path);

// The whole file as bytes, when it is a regular file of at most `limit` bytes. A pipe, a device or
// a socket is refused without waiting for it, a folder with the system's "Is a directory".
// Throws Error as read_whole_file does, or with "not a regular file" / "file is larger than N MiB".
std::string read_regular_file(const std::filesystem::path& path, std::size_t limit);

// The whole file as bytes, or nothing when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Creates the file (with the given mode) or replaces its content; with `only_new` an existing
// file is left alone and answers an error; with `replace_private` an existing file is given the
// mode before a byte is written, for secrets. Throws Error with the system's text.
enum class WriteMode { replace, replace_private, only_new };
void write_whole_file(const std::filesystem::path& path, std::string_view bytes,
                      unsigned permissions = 0644, WriteMode how = WriteMode::replace);

// Writes every byte to the open file. Throws Error with the system's text.
void write_all(int fd, std::string_view bytes);

// A new name for a file written beside the one it replaces, ".<uuid>.part".
std::string new_partial_file_name();

// Whether the name has the form of new_partial_file_name, ".<uuid>.part": one
// that is still there was left by a writer that died before its rename.
bool is_partial_file_name(std::string_view name);

// "<message> (os error N)" for a system error number.
std::string os_error_text(int code);

// A NUL would cut a path short once it reaches the system, so such a path names nothing: throws
// Error("file name contained an unexpected NUL byte").
void refuse_nul(std::string_view path);

}  // namespace wv
