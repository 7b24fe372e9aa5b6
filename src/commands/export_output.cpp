#include <filesystem>
#include <system_error>
#include <vector>

#include "commands/export.h"
#include "commands/export_files.h"
#include "commands/import.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// Whether the path names an entry of this type itself, not a link to one.
bool is_plain(const fs::path& path, fs::file_type type) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == type && !ec;
}

// The entries of a folder of one type, links never followed; a folder that cannot be listed, or
// is a link, has none.
std::vector<fs::path> entries_of_type(const fs::path& folder, fs::file_type type) {
  std::vector<fs::path> found;
  if (!is_plain(folder, fs::file_type::directory)) return found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::error_code status_ec;
    if (it->symlink_status(status_ec).type() == type && !status_ec) found.push_back(it->path());
  }
  return found;
}

std::vector<fs::path> plain_files(const fs::path& folder) {
  return entries_of_type(folder, fs::file_type::regular);
}

std::vector<fs::path> plain_folders(const fs::path& folder) {
  return entries_of_type(folder, fs::file_type::directory);
}

// A document an export wrote carries the marker; one that does not read is nobody's export.
bool is_export_document(const fs::path& path) {
  try {
    return text_member(read_json_file(path), kExportMarker).has_value();
  } catch (const Error&) {
    return false;
  }
}

// A card file an export wrote names the card's id and kind in its front matter.
bool is_export_card(const fs::path& path) {
  try {
    const CardText card = split_front_matter(read_utf8_file(path));
    return card.keys.contains("id") && card.keys.contains("kind");
  } catch (const Error&) {
    return false;
  }
}

// A folder that removals left empty goes too; one that still holds anything stays.
void remove_if_empty(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_empty(folder, ec) && !ec) fs::remove(folder, ec);
}

}  // namespace

fs::path ExportOutput::create_folder(const fs::path& inner) const {
  return create_folder_inside(root_, inner);
}

void ExportOutput::write_text(const fs::path& path, std::string_view text) {
  write_text_file(path, text);
  written_.insert(path);
}

void ExportOutput::write_json(const fs::path& path, const json& value) {
  write_json_file(path, value);
  written_.insert(path);
}

// Each document goes with its Markdown sibling, as the export writes them in pairs.
bool ExportOutput::remove_earlier_documents(const fs::path& folder) const {
  bool removed = false;
  for (const fs::path& file : plain_files(folder)) {
    if (wrote(file) || !has_extension(file, "json") || !is_export_document(file)) continue;
    fs::path note = file;
    note.replace_extension("md");
    if (!wrote(note) && is_plain(note, fs::file_type::regular)) remove_file(note);
    remove_file(file);
    removed = true;
  }
  return removed;
}

bool ExportOutput::remove_earlier_cards(const fs::path& folder) const {
  bool removed = false;
  for (const fs::path& file : plain_files(folder)) {
    if (wrote(file) || !has_extension(file, "md") || !is_export_card(file)) continue;
    remove_file(file);
    removed = true;
  }
  return removed;
}

// Only the files this export did not write are read, so an export over an unchanged project
// reads nothing back.
void ExportOutput::remove_earlier_files() const {
  for (const fs::path& folder : plain_folders(root_ / "blueprints")) {
    if (remove_earlier_documents(folder)) remove_if_empty(folder);
  }
  // Every export has a designs folder, but a C++ folder only with classes.
  remove_earlier_documents(root_ / "designs");
  if (remove_earlier_documents(root_ / "cpp")) remove_if_empty(root_ / "cpp");
  remove_earlier_cards(root_ / "cards");
  for (const fs::path& folder : plain_folders(root_ / "cards")) {
    if (remove_earlier_cards(folder)) remove_if_empty(folder);
  }
}

}  // namespace wv
