#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/files.h"

namespace wv {

// A folder that someone else may have filled, read through its own descriptor. Only regular files
// and real folders count: a link (to a file or a folder, leading nowhere or in a loop), a pipe, a
// socket or a device is as if it were not there and is never opened. So nothing outside the
// folder is read through it, and no read waits on a file that never ends. Failures throw Error
// with the system's text, "<message> (os error N)".
class Folder {
 public:
  enum class Kind { file, folder };
  struct Entry {
    std::string name;
    Kind kind;
  };

  // The folder at the path; links on the way to it are followed, as the user chose the path.
  static Folder open(const std::filesystem::path& path);

  const std::filesystem::path& path() const { return path_; }

  // The real folder of that name inside this one; none when there is no folder by that name.
  // A regular file of that name throws "Not a directory".
  std::optional<Folder> folder(std::string_view name) const;
  // The regular files and real folders, in listing order; a listing that fails throws.
  std::vector<Entry> entries() const;
  // The whole regular file of that name; none when there is none. A folder of that name throws
  // "Is a directory".
  std::optional<std::string> read(std::string_view name) const;
  // The kind of the entry of that name; none when it is absent or neither.
  std::optional<Kind> kind(std::string_view name) const;

 private:
  Folder(FileDescriptor fd, std::filesystem::path path)
      : fd_(std::move(fd)), path_(std::move(path)) {}

  FileDescriptor fd_;
  std::filesystem::path path_;
};

}  // namespace wv
