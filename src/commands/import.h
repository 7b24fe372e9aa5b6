#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/export.h"
#include "commands/import_report.h"
#include "lib/error.h"
#include "lib/folder.h"
#include "lib/json.h"
#include "lib/sql.h"
#include "lib/utf8.h"

namespace wv {

// Reads an export folder into a new project, all of it or nothing; answers the new project's id,
// followed by a line for each file of the folder it did not read and why (see ImportReport).
std::string import_project_folder(const Db& db, const std::filesystem::path& import_dir);

// Where one import writes: the folder read, what it tells of the files it does not read, the new
// project and the time of every row; the statements it repeats are prepared once. Every file is
// read through the folder, so only its regular files and real folders are read (see Folder).
struct ImportTarget {
  const Db& db;
  const Folder& dir;
  // Which files are read: those the export's list names, every file when the folder has no
  // list, as one written by hand or by an older version.
  ImportReport& report;
  std::string project_id;
  std::int64_t now = 0;
  PreparedStatements& statements;

  // Whether the import reads the file found at that path inside the folder.
  bool reads(const std::filesystem::path& inner) const { return report.reads(inner); }
};

// The folders of an export, read inside the import's transaction; each throws its first
// failure's text.
void import_blueprints(const ImportTarget& target);
void import_cards(const ImportTarget& target);
void import_designs(const ImportTarget& target);
void import_cpp_classes(const ImportTarget& target);

// Runs the reading of one file or folder of the export; a failure names it by its path inside the
// export, "blueprints/BP_Hero/Fire.json: <what is wrong>", so the user finds the one to mend.
template <class Read>
void reading(const std::filesystem::path& where, Read read) {
  try {
    read();
  } catch (const Error& e) {
    throw Error(utf8_lossy(where.native()) + ": " + e.message);
  }
}

// A top-level folder of the export and its entries; no folder and no entries when the export has
// none. A failure to open or list it names the folder.
struct ImportSection {
  std::optional<Folder> folder;
  std::vector<Folder::Entry> entries;
};
ImportSection read_section(const ImportTarget& target, std::string_view name);

// Members of an imported document. A member of another JSON type reads as absent, and so does
// every member of a value that is not an object.
std::optional<std::string> text_member(const json& value, std::string_view key);
bool flag_member(const json& value, std::string_view key);
double number_member(const json& value, std::string_view key);
// The member's elements; empty when it is not a list.
const json& list_member(const json& value, std::string_view key);

// Whether a file name ends in "." and the extension, with something before the dot.
bool has_extension(const std::filesystem::path& path, std::string_view extension);

// A card file's front-matter keys (a later line wins) and its body, untrimmed.
struct CardText {
  std::map<std::string, std::string> keys;
  std::string body;
};
CardText split_front_matter(std::string_view text);

}  // namespace wv
