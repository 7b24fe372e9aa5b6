#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"

namespace wv {

// The marker member of every exported JSON document.
inline constexpr std::string_view kExportMarker = "wirevane_export";
inline constexpr std::string_view kExportFormatVersion = "1.0";

// A stored name as a file or folder name: the nine reserved characters and NUL become "_", white
// space leaves both ends, and "." or ".." become underscores, so no name leaves its folder.
std::string sanitize_file_name(std::string_view name);

// The base name of a card's file, which the function notes link to as well.
std::string card_file_stem(std::string_view title, std::string_view id);

// A floating-point number in its shortest form that reads back the same: "120.0", "-40.5",
// "1e16", "1.5e-7"; null when it is not finite.
std::string float_text(double value);

// An exported document's text: keys in byte order, two-space indentation, no final line feed.
std::string export_json_text(const json& value);

// The file operations of the export and the import. Every failure throws the system's text,
// "<message> (os error N)".
void create_folder(const std::filesystem::path& path);
void write_text_file(const std::filesystem::path& path, std::string_view text);
void write_json_file(const std::filesystem::path& path, const json& value);
// Whether the file system reports an entry at the path, links followed; a failing query is no.
bool has_entry(const std::filesystem::path& path);
// A folder's entries in listing order; a folder that cannot be listed, or an entry the listing
// fails to deliver, throws.
std::vector<std::filesystem::directory_entry> list_folder(const std::filesystem::path& path);
// The whole file as UTF-8 text.
std::string read_utf8_file(const std::filesystem::path& path);
// The whole file parsed as one JSON value.
json read_json_file(const std::filesystem::path& path);

// A path as text, any bytes that are not UTF-8 replaced.
std::string path_text(const std::filesystem::path& path);

}  // namespace wv
