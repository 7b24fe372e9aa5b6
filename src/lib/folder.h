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
  // The same folder through a descriptor of its own.
  Folder copy() const;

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
  // Whether anything at all, a link included, has that name here.
  bool has(std::string_view name) const;
  // Every name in the folder, links and other entries included, in listing order.
  std::vector<std::string> names() const;

  // Writing a folder of one's own, through its descriptor: whatever happens to the path it was
  // opened by, nothing lands anywhere else. Failures throw Error with the system's text.
  // Makes the folder of that name, when it is not there: a link in its place goes first, what
  // it leads to left as it is. Answers it opened.
  Folder make_folder(std::string_view name) const;
  // Writes the bytes to a new file beside the name and renames it to the name, so the name ends
  // up naming a file of its own; a half-written file goes when the write fails.
  void write(std::string_view name, std::string_view bytes) const;
  // Moves the entry of that name into `to`, under the same name; refused when `to` has an entry
  // of that name.
  void move(std::string_view name, const Folder& to) const;
  // Moves the entry of that name into `to` under `new_name`; false, and nothing moved, when
  // anything at all has that name there.
  bool move_if_free(std::string_view name, const Folder& to, std::string_view new_name) const;
  // Moves the file of that name into `to` under `new_name`, in one step replacing a file there.
  void move_over(std::string_view name, const Folder& to, std::string_view new_name) const;
  // Gives the entry `from` the name `to`; refused when anything has that name.
  void rename(std::string_view from, std::string_view to) const;
  // Removes the entry of that name, a folder with everything in it; one that is not there is
  // no failure.
  void remove(std::string_view name) const;
  // Removes everything in the folder, leaving it empty.
  void clear() const;
  // Whether `name` in `parent` is still this very folder, not moved, removed or replaced.
  bool is_at(const Folder& parent, std::string_view name) const;
  // Exchanges the entries of two names, both there; a system that cannot exchange them at once
  // moves the one aside, the other in, and the first to the second's name.
  void exchange(std::string_view a, std::string_view b) const;
  // The descriptor, for calls relative to the folder.
  int fd() const { return fd_.get(); }

 private:
  Folder(FileDescriptor fd, std::filesystem::path path)
      : fd_(std::move(fd)), path_(std::move(path)) {}

  FileDescriptor fd_;
  std::filesystem::path path_;
};

}  // namespace wv
