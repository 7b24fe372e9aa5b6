/*
 * Reads the cards, designs and cpp sections of an export folder into the new project, inside the
 * import's transaction. Cards are Markdown files in cards itself or one level of sub-folders,
 * gathered and sorted by path, then each split into front-matter keys and a body; their blueprint
 * and function keys are looked up by name among rows already imported, so Blueprints must be read
 * first. Designs and C++ classes are JSON documents, each written as one parent row and then its
 * child rows in list order. A file's failure is rethrown named by its path inside the export, and
 * files the import does not read are skipped.
 */
#include <algorithm>
#include <filesystem>
#include <vector>

#include "commands/export_files.h"
#include "commands/import.h"
#include "lib/files.h"
#include "lib/ids.h"
#include "lib/rows.h"
#include "lib/unicode.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// Runs one insert; its failure, preparing included, names the table it was for.
template <class... Values>
void insert(const Db& db, std::string_view what, std::string_view sql, const Values&... values) {
  // The message reads "design_step insert: <engine text>", so a failure deep in a document's lists
  // tells which kind of row broke; reading then puts the file's path in front.
  try {
    db.run(sql, values...);
  } catch (const Error& e) {
    throw Error(std::string(what) + " insert: " + e.message);
  }
}

// A card file: the sub-folder of `cards` it lies in (none for a file of `cards` itself) and its
// name.
struct CardFile {
  std::string folder;
  std::string name;
};

// The Markdown entries of a card sub-folder; one that cannot be listed is passed over.
void collect_sub_folder(const Folder& cards, const std::string& name,
                        std::vector<CardFile>& files) {
  // A sub-folder whose opening or listing fails is passed over whole without failing the import;
  // only this one level below cards is searched.
  try {
    const std::optional<Folder> folder = cards.folder(name);
    if (!folder) return;
    for (const Folder::Entry& entry : folder->entries()) {
      if (has_extension(entry.name, "md")) files.push_back({name, entry.name});
    }
  } catch (const Error&) {
  }
}

// Card files in path order, compared name by name, so a sub-folder's cards stay together.
std::vector<CardFile> card_files(const Folder& cards) {
  std::vector<CardFile> files;
  for (const Folder::Entry& entry : cards.entries()) {
    if (entry.kind == Folder::Kind::folder) {
      collect_sub_folder(cards, entry.name, files);
    } else if (has_extension(entry.name, "md")) {
      files.push_back({"", entry.name});
    }
  }
  // Paths compare name by name, so "a/z.md" comes before "a-b/x.md", where as plain text
  // "a-b/x.md" would come first since '-' sorts before '/'.
  const auto path = [](const CardFile& file) { return fs::path(file.folder) / file.name; };
  std::stable_sort(files.begin(), files.end(),
                   [&](const CardFile& a, const CardFile& b) { return path(a) < path(b); });
  return files;
}

std::optional<std::string> key_value(const CardText& card, const std::string& key) {
  const auto it = card.keys.find(key);
  if (it == card.keys.end()) return std::nullopt;
  return it->second;
}

// Drops every double quote at either end, not just one pair: ""Bug"" gives Bug, and a value made
// only of quotes gives the empty text.
std::string strip_quotes(std::string_view text) {
  const std::size_t begin = text.find_first_not_of('"');
  if (begin == std::string_view::npos) return "";
  return std::string(text.substr(begin, text.find_last_not_of('"') - begin + 1));
}

// Missing keys take defaults: kind bug, status open, title Untitled, created_by user. The
// blueprint key is looked up by name in the new project; a name found nowhere leaves the link
// NULL. ?11 is stored as both created_at and updated_at.
void import_card(const ImportTarget& target, std::string_view text, std::int64_t order) {
  const CardText card = split_front_matter(text);
  const auto title = key_value(card, "title");
  std::optional<std::string> blueprint_id;
  if (const auto name = key_value(card, "blueprint")) {
    blueprint_id =
        first_text(target.db, "SELECT id FROM blueprints WHERE project_id = ?1 AND name = ?2",
                   target.project_id, *name);
  }
  std::optional<std::string> function_id;
  // The function is looked up only within the found Blueprint; without one the function key is
  // ignored and function_id stays NULL.
  if (const auto name = key_value(card, "function"); name && blueprint_id) {
    function_id =
        first_text(target.db, "SELECT id FROM functions WHERE blueprint_id = ?1 AND name = ?2",
                   *blueprint_id, *name);
  }
  target.db.run(
      "INSERT INTO cards (id, project_id, blueprint_id, function_id, kind, status, title, body, "
      "created_by, order_index, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
      "?9, ?10, ?11, ?11)",
      new_uuid(), target.project_id, blueprint_id, function_id,
      key_value(card, "kind").value_or("bug"), key_value(card, "status").value_or("open"),
      title ? strip_quotes(*title) : std::string("Untitled"), trim_spaces(card.body),
      key_value(card, "created_by").value_or("user"), order, target.now);
}

// Runs `import` on each document of a folder, named by name alone, in listing order; no folder
// means none.
template <class Import>
void import_documents(const ImportTarget& target, std::string_view name, Import import) {
  // Only .json entries the import reads are taken. A file for which read_json gives no document is
  // skipped; a read or insert failure is rethrown by reading with the file's path.
  const fs::path where = name;
  const ImportSection section = read_section(target, name);
  for (const Folder::Entry& entry : section.entries) {
    if (!has_extension(entry.name, "json") || !target.reads(where / entry.name)) continue;
    reading(where / entry.name, [&] {
      if (const std::optional<json> doc = read_json(*section.folder, entry.name)) {
        import(target, *doc);
      }
    });
  }
}

// Components and steps take their list positions as order_index, each list counted from 0; an
// element that is not an object still gives a row, filled with the defaults.
void import_design(const ImportTarget& target, const json& doc) {
  const std::string design_id = new_uuid();
  insert(target.db, "design",
         "INSERT INTO designs (id, project_id, title, overview, notes, created_at, updated_at) "
         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
         design_id, target.project_id, text_member(doc, "title").value_or("Design"),
         text_member(doc, "overview"), text_member(doc, "notes"), target.now);
  std::int64_t position = 0;
  for (const json& c : list_member(doc, "components")) {
    insert(target.db, "design_component",
           "INSERT INTO design_components (id, design_id, kind, name, type_info, default_val, "
           "description, order_index) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
           new_uuid(), design_id, text_member(c, "kind").value_or("variable"),
           text_member(c, "name").value_or(""), text_member(c, "type_info"),
           text_member(c, "default_val"), text_member(c, "description"), position++);
  }
  position = 0;
  for (const json& s : list_member(doc, "steps")) {
    insert(target.db, "design_step",
           "INSERT INTO design_steps (id, design_id, title, pseudocode, instructions, completed, "
           "order_index) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
           new_uuid(), design_id, text_member(s, "title").value_or(""),
           text_member(s, "pseudocode"), text_member(s, "instructions"),
           flag_member(s, "completed"), position++);
  }
}

// file_path is always written empty; header defaults to the empty text, while impl may be NULL.
void import_cpp_class(const ImportTarget& target, const json& doc) {
  const std::string class_id = new_uuid();
  insert(target.db, "cpp_class",
         "INSERT INTO cpp_classes (id, project_id, name, file_path, header, impl, created_at, "
         "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
         class_id, target.project_id, text_member(doc, "name").value_or("UnknownClass"), "",
         text_member(doc, "header").value_or(""), text_member(doc, "impl"), target.now);
  std::int64_t position = 0;
  for (const json& m : list_member(doc, "methods")) {
    insert(target.db, "cpp_method",
           "INSERT INTO cpp_methods (id, class_id, name, signature, body, order_index) VALUES "
           "(?1, ?2, ?3, ?4, ?5, ?6)",
           new_uuid(), class_id, text_member(m, "name").value_or(""),
           text_member(m, "signature").value_or(""), text_member(m, "body"), position++);
  }
}

}  // namespace

// The text after the last dot must equal the extension exactly: "a.MD" is not "md", ".md" has
// nothing before its dot and fails, "x.tar.md" passes, and a tail that is not valid UTF-8 fails.
bool has_extension(const fs::path& path, std::string_view extension) {
  const std::string name = path.filename().native();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view tail = std::string_view(name).substr(dot + 1);
  return is_valid_utf8(tail) && tail == extension;
}

CardText split_front_matter(std::string_view text) {
  CardText card;
  // Front matter needs "---" at the very start and another after it, searched from 3 so the
  // opening one is not found again. "---\ntitle: A\n---\nText" gives the block "\ntitle: A\n" and
  // the body "\nText"; without a close the whole text is the body.
  const std::size_t close = text.starts_with("---") ? text.find("---", 3) : std::string::npos;
  if (close == std::string::npos) {
    card.body = text;
    return card;
  }
  card.body = text.substr(close + 3);
  std::string_view block = text.substr(3, close - 3);
  while (!block.empty()) {
    const std::size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    // A \r is cut here only before a \n; a last line of the block with no \n after it keeps its
    // \r.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    // Lines with no colon are passed over; the key ends at the first colon, so "a: b: c" gives key
    // a and value "b: c".
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    card.keys.insert_or_assign(std::string(trim_spaces(line.substr(0, colon))),
                               std::string(trim_spaces(line.substr(colon + 1))));
  }
  return card;
}

void import_cards(const ImportTarget& target) {
  const fs::path where = "cards";
  std::optional<Folder> cards;
  std::vector<CardFile> files;
  reading(where, [&] {
    cards = target.dir.folder("cards");
    if (cards) files = card_files(*cards);
  });
  // Cards of one sub-folder come one after the other, so each is opened once.
  std::optional<Folder> sub_folder;
  // order counts only cards actually inserted, so their order_index runs 0, 1, 2 with no gaps for
  // skipped files.
  std::int64_t order = 0;
  for (const CardFile& file : files) {
    if (!target.reads(where / file.folder / file.name)) continue;
    reading(where / file.folder / file.name, [&] {
      // files is filled only when cards was found, so cards holds a folder for every file reached
      // here.
      const Folder* folder = &*cards;
      if (!file.folder.empty()) {
        if (!sub_folder || sub_folder->path().filename() != file.folder) {
          sub_folder = cards->folder(file.folder);
        }
        // A sub-folder that cannot be opened again skips its card without failing.
        if (!sub_folder) return;
        folder = &*sub_folder;
      }
      if (const std::optional<std::string> text = read_utf8(*folder, file.name)) {
        import_card(target, *text, order++);
      }
    });
  }
}

void import_designs(const ImportTarget& target) {
  import_documents(target, "designs", import_design);
}

void import_cpp_classes(const ImportTarget& target) {
  import_documents(target, "cpp", import_cpp_class);
}

}  // namespace wv
