#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/folder.h"
#include "lib/json.h"

namespace wv {

// The marker member of every exported JSON document.
inline constexpr std::string_view kExportMarker = "wirevane_export";
inline constexpr std::string_view kExportFormatVersion = "1.0";

// A stored name as a file or folder name: the nine reserved characters and NUL become "_", white
// space leaves both ends, and "." or ".." become underscores, so no name leaves its folder.
std::string sanitize_file_name(std::string_view name);

// The longest file or folder name the file system takes, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;
// Room kept after every stem that names a pair of files, so "x.md" and "x.json" share it.
inline constexpr std::size_t kPairExtensionBytes = std::string_view(".json").size();

// The longest start of the text, cut between characters, that fits in `max_bytes`.
std::string_view cut_to_bytes(std::string_view text, std::size_t max_bytes);
// The name, cut so that `after` and `extension_bytes` more still fit in kMaxFileNameBytes,
// followed by `after`.
std::string fit_file_name(std::string_view name, std::string_view after,
                          std::size_t extension_bytes = 0);

// What one item of a folder would like to be called: a sanitized name, which is cut when the
// whole file name would be too long, and a part after it that is always kept (a card's id).
struct WantedName {
  std::string name;
  std::string kept;
};

// Distinct stems for the items of one folder, in the order given. A stem that is free keeps its
// name; a repeated stem, an empty one and one in `reserved` take " (2)", " (3)", ... after it,
// skipping every name another item keeps. Each stem, with `extension_bytes` after it, fits in
// kMaxFileNameBytes.
std::vector<std::string> folder_file_stems(const std::vector<WantedName>& wanted,
                                           std::size_t extension_bytes,
                                           std::initializer_list<std::string_view> reserved = {});

// The stems of a folder's items that are named by one stored name each, `name` of a row.
template <class Row, class Name>
std::vector<std::string> stems_by_name(const std::vector<Row>& rows, Name name,
                                       std::size_t extension_bytes,
                                       std::initializer_list<std::string_view> reserved = {}) {
  std::vector<WantedName> wanted;
  for (const Row& row : rows) wanted.push_back({sanitize_file_name(std::invoke(name, row)), ""});
  return folder_file_stems(wanted, extension_bytes, reserved);
}

// A card's title and the first eight characters of its id, as its file name wants them.
WantedName card_wanted_name(std::string_view title, std::string_view id);
// The base name of a card's file when no other card of its folder shares it.
std::string card_file_stem(std::string_view title, std::string_view id);

// A floating-point number in its shortest form that reads back the same: "120.0", "-40.5",
// "1e16", "1.5e-7"; null when it is not finite.
std::string float_text(double value);

// An exported document's text: keys in byte order, two-space indentation, no final line feed.
std::string export_json_text(const json& value);

// The file operations of the export and the import. Every failure throws the system's text,
// "<message> (os error N)".
// Creates `base` with its missing parents (an existing folder, or a link to one, is fine), then
// the folders of `inner` below it, and answers base / inner. Nothing below `base` is followed: a
// link where one of these folders belongs is replaced by the folder, so nothing meant for it
// lands where the link leads.
std::filesystem::path create_folder_inside(const std::filesystem::path& base,
                                           const std::filesystem::path& inner);
// A file's text as the export wrote it: a byte-order mark at its start reads as nothing and CRLF
// line ends as LF, as some editors and git checkouts on Windows write them.
std::string text_as_exported(std::string text);
// The whole regular file of that name as UTF-8 text as the export wrote it (text_as_exported), or
// parsed as one JSON value; none when the folder holds no such file (see Folder).
std::optional<std::string> read_utf8(const Folder& folder, std::string_view name);
std::optional<json> read_json(const Folder& folder, std::string_view name);

// A path as text, any bytes that are not UTF-8 replaced.
std::string path_text(const std::filesystem::path& path);

}  // namespace wv
