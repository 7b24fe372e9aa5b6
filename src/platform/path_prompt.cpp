/*
 * Checks a path typed into the page's own prompt in place of a system dialog, and serves that
 * prompt's call. The path must be absolute. It is normalized and any trailing separator is
 * dropped. It is then checked against the filesystem for existence and kind, and files also
 * against the dialog's extension filters. Each failure throws Error with the text the user sees,
 * which answer_path_prompt turns into a rejection.
 */
#include "platform/path_prompt.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "lib/files.h"
#include "lib/format.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// As the window host's dialog filters them: "*.<extension>", case and all; "*" takes any file.
bool matches_filters(const fs::path& path, const std::vector<DialogFilter>& filters) {
  // An empty filter list accepts every file. Otherwise an extension matches only as written, so
  // "a.TXT" fails a "txt" filter.
  if (filters.empty()) return true;
  const std::string extension = path.extension().string();
  for (const auto& filter : filters) {
    for (const auto& wanted : filter.extensions) {
      if (wanted == "*" || extension == "." + wanted) return true;
    }
  }
  return false;
}

std::string extension_list(const std::vector<DialogFilter>& filters) {
  std::string list;
  for (const auto& filter : filters) {
    for (const auto& extension : filter.extensions) {
      // Joins every filter's extensions into one list: ["txt", "md"] gives ".txt, .md".
      list += list.empty() ? "." : ", .";
      list += extension;
    }
  }
  return list;
}

}  // namespace

ojson check_prompted_path(const OpenDialogOptions& options, std::string_view typed) {
  refuse_nul(typed);
  fs::path path{std::string(typed)};
  if (!path.is_absolute())
    throw Error(wv::format("Not a full path (one starting with /): {}", typed));
  path = path.lexically_normal();
  // lexically_normal keeps a trailing separator as an empty filename: "/home/u/docs/" becomes
  // "/home/u/docs", while "/" stays the root.
  if (!path.has_filename() && path != path.root_path()) path = path.parent_path();

  const bool folder = options.directory.value_or(false);
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // not_found is tested before the error code because a missing path also sets the error; any
  // other failure, such as a denied permission, is reported with the system's text.
  if (status.type() == fs::file_type::not_found) {
    throw Error(wv::format("No such {}: {}", folder ? "folder" : "file", typed));
  }
  if (error) throw Error(wv::format("{}: {}", typed, os_error_text(error.value())));
  if (folder && !fs::is_directory(status)) throw Error(wv::format("Not a folder: {}", typed));
  if (!folder) {
    if (!fs::is_regular_file(status)) throw Error(wv::format("Not a file: {}", typed));
    const auto filters = options.filters.value_or(std::vector<DialogFilter>{});
    if (!matches_filters(path, filters)) {
      throw Error(wv::format("Not a {} file: {}", extension_list(filters), typed));
    }
  }
  // With `multiple` set, the single path comes back as a one-item list, the same shape the dialog
  // answers.
  if (options.multiple.value_or(false)) return ojson::array({path.string()});
  return path.string();
}

void answer_path_prompt(const Invocation& call) {
  try {
    const OpenDialogOptions options = read_dialog_options(call.args);
    const auto path = call.args.find("path");
    // A missing or null "path" is a cancelled prompt and resolves null without checking the
    // options further.
    if (path == call.args.end() || path->is_null()) return call.resolve(nullptr);
    if (!path->is_string()) invalid_type(*path, "a string");
    call.resolve(check_prompted_path(options, path->get_ref<const std::string&>()));
  } catch (const Error& e) {
    call.reject(e.message);
  }
}

}  // namespace wv
