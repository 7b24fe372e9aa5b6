#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "commands/export.h"
#include "commands/export_files.h"
#include "commands/import.h"
#include "lib/files.h"
#include "lib/folder.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// A folder of the root's own, not a link; none when it is not there.
std::optional<Folder> open_folder(const Folder& parent, std::string_view name) {
  try {
    return parent.folder(name);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The names of the folder's entries of one kind; a folder that cannot be listed has none.
std::vector<std::string> names_of(const Folder& folder, Folder::Kind kind) {
  std::vector<std::string> names;
  try {
    for (Folder::Entry& entry : folder.entries()) {
      if (entry.kind == kind) names.push_back(std::move(entry.name));
    }
  } catch (const Error&) {
  }
  return names;
}

// A document an export wrote carries the marker; one that does not read is nobody's export.
bool is_export_document(const Folder& folder, const std::string& name) {
  try {
    const std::optional<json> doc = read_json(folder, name);
    return doc && text_member(*doc, kExportMarker).has_value();
  } catch (const Error&) {
    return false;
  }
}

// A card file an export wrote names the card's id and kind in its front matter.
bool is_export_card(const Folder& folder, const std::string& name) {
  try {
    const std::optional<std::string> text = read_utf8(folder, name);
    if (!text) return false;
    const CardText card = split_front_matter(*text);
    return card.keys.contains("id") && card.keys.contains("kind");
  } catch (const Error&) {
    return false;
  }
}

// The files a write left half-made when its export was killed before it renamed them.
bool remove_partial_files(const Folder& folder) {
  bool removed = false;
  for (const std::string& name : names_of(folder, Folder::Kind::file)) {
    if (!is_partial_file_name(name)) continue;
    remove_file(folder.path() / name);
    removed = true;
  }
  return removed;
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
bool ExportOutput::remove_earlier_documents(const Folder& folder) const {
  bool removed = false;
  for (const std::string& name : names_of(folder, Folder::Kind::file)) {
    const fs::path file = folder.path() / name;
    if (wrote(file) || !has_extension(file, "json") || !is_export_document(folder, name)) continue;
    fs::path note = file;
    note.replace_extension("md");
    if (!wrote(note) && folder.kind(note.filename().native()) == Folder::Kind::file) {
      remove_file(note);
    }
    remove_file(file);
    removed = true;
  }
  return removed;
}

bool ExportOutput::remove_earlier_cards(const Folder& folder) const {
  bool removed = false;
  for (const std::string& name : names_of(folder, Folder::Kind::file)) {
    const fs::path file = folder.path() / name;
    if (wrote(file) || !has_extension(file, "md") || !is_export_card(folder, name)) continue;
    remove_file(file);
    removed = true;
  }
  return removed;
}

// Only the files this export did not write are read, so an export over an unchanged project
// reads nothing back. Every folder an export writes is looked through for the half-made files
// of a killed one.
void ExportOutput::remove_earlier_files() const {
  const Folder root = Folder::open(root_);
  remove_partial_files(root);
  for (const char* report : {"dependency_map", "snapshot"}) {
    if (const auto folder = open_folder(root, report)) remove_partial_files(*folder);
  }
  if (const auto blueprints = open_folder(root, "blueprints")) {
    remove_partial_files(*blueprints);
    for (const std::string& name : names_of(*blueprints, Folder::Kind::folder)) {
      const auto folder = open_folder(*blueprints, name);
      if (!folder) continue;
      const bool documents = remove_earlier_documents(*folder);
      if (remove_partial_files(*folder) || documents) remove_if_empty(folder->path());
    }
  }
  // Every export has a designs folder, but a C++ folder only with classes.
  if (const auto designs = open_folder(root, "designs")) {
    remove_earlier_documents(*designs);
    remove_partial_files(*designs);
  }
  if (const auto cpp = open_folder(root, "cpp")) {
    const bool documents = remove_earlier_documents(*cpp);
    if (remove_partial_files(*cpp) || documents) remove_if_empty(cpp->path());
  }
  if (const auto cards = open_folder(root, "cards")) {
    remove_earlier_cards(*cards);
    remove_partial_files(*cards);
    for (const std::string& name : names_of(*cards, Folder::Kind::folder)) {
      const auto folder = open_folder(*cards, name);
      if (!folder) continue;
      const bool removed = remove_earlier_cards(*folder);
      if (remove_partial_files(*folder) || removed) remove_if_empty(folder->path());
    }
  }
}

}  // namespace wv
