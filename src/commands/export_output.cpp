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

// Removes what `remove_earlier` finds of an earlier export and the half-made files of the
// folder; answers whether anything went.
template <class Remove>
bool tidy(const Folder& folder, Remove remove_earlier) {
  const bool earlier = remove_earlier(folder);
  return remove_partial_files(folder) || earlier;
}

// Tidies the folder of that name, when there is one; with `drop_empty` a folder that this left
// empty goes too.
template <class Remove>
void tidy_folder(const Folder& parent, std::string_view name, Remove remove_earlier,
                 bool drop_empty) {
  const std::optional<Folder> folder = open_folder(parent, name);
  if (folder && tidy(*folder, remove_earlier) && drop_empty) remove_if_empty(folder->path());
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
  const auto documents = [this](const Folder& folder) { return remove_earlier_documents(folder); };
  const auto cards = [this](const Folder& folder) { return remove_earlier_cards(folder); };
  const auto nothing_earlier = [](const Folder&) { return false; };

  const Folder root = Folder::open(root_);
  tidy(root, nothing_earlier);
  for (const char* report : {"dependency_map", "snapshot"}) {
    tidy_folder(root, report, nothing_earlier, false);
  }
  // Every export has a designs folder, but a C++ folder only with classes.
  tidy_folder(root, "designs", documents, false);
  tidy_folder(root, "cpp", documents, true);
  if (const auto blueprints = open_folder(root, "blueprints")) {
    tidy(*blueprints, nothing_earlier);
    for (const std::string& name : names_of(*blueprints, Folder::Kind::folder)) {
      tidy_folder(*blueprints, name, documents, true);
    }
  }
  if (const auto card_folders = open_folder(root, "cards")) {
    tidy(*card_folders, cards);
    for (const std::string& name : names_of(*card_folders, Folder::Kind::folder)) {
      tidy_folder(*card_folders, name, cards, true);
    }
  }
}

}  // namespace wv
