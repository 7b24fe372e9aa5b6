#include <algorithm>
#include <filesystem>
#include <set>
#include <unordered_map>
#include <vector>

#include "commands/export_files.h"
#include "commands/import.h"
#include "lib/files.h"
#include "lib/format.h"
#include "lib/ids.h"
#include "lib/rows.h"
#include "lib/utf8.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

const json* find_member(const json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto it = value.find(std::string(key));
  return it == value.end() ? nullptr : &*it;
}

// The first free project name: the base, then "base (2)", "base (3)", ... A name whose check
// fails counts as free.
std::string free_project_name(const Db& db, const std::string& base) {
  const auto is_free = [&](const std::string& name) {
    const auto count = first_integer(db, "SELECT COUNT(*) FROM projects WHERE name = ?1", name);
    return count.value_or(0) == 0;
  };
  std::string name = base;
  for (int n = 2; !is_free(name); ++n) name = wv::format("{} ({})", base, n);
  return name;
}

// The Markdown sibling that holds a function file's notes: «Fire.json» gives «Fire.md».
fs::path notes_file(const fs::path& function_file) {
  return fs::path(function_file).replace_extension("md");
}

// The notes of a function file come from its Markdown sibling: none when there is no such file
// the import reads, the empty text when it cannot be read as text.
std::optional<std::string> read_notes(const ImportTarget& target, const Folder& folder,
                                      const fs::path& where) {
  const fs::path sibling = notes_file(where);
  const std::string name = sibling.filename().native();
  if (!folder.kind(name) || !target.reads(sibling)) return std::nullopt;
  try {
    return read_utf8(folder, name);
  } catch (const Error&) {
    target.report.unreadable(sibling, "empty notes");
    return std::string();
  }
}

// A function file not read, with its notes: told as left out with `cause`.
void leave_out_function(const ImportTarget& target, const Folder& folder, const fs::path& where,
                        const fs::path& cause) {
  if (where != cause) target.report.left_out(where, cause);
  const fs::path notes = notes_file(where);
  if (folder.kind(notes.filename().native())) target.report.left_out(notes, cause);
}

// Exported ids only connect the edges of one function file to its new pins. The new rows are
// numbered within their function under a scope of its own: a function's rows then sit together in
// every index, where random ids would have each row write a page of each index somewhere else, and
// a large import's time would grow faster than its rows.
void import_graph(const ImportTarget& target, const std::string& function_id, const json& graph) {
  const ScopedIds ids("import " + function_id);
  std::uint64_t rows = 0;
  const auto new_row_id = [&] { return ids.of(std::to_string(rows++)); };
  std::unordered_map<std::string, std::string> new_ids;
  for (const json& node : list_member(graph, "nodes")) {
    const std::string node_id = new_row_id();
    new_ids[text_member(node, "id").value_or("")] = node_id;
    target.statements.run(
        "INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y, extra) VALUES "
        "(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        node_id, function_id, text_member(node, "node_type").value_or("F"),
        text_member(node, "name").value_or(""), number_member(node, "x"), number_member(node, "y"),
        text_member(node, "extra"));
    std::int64_t position = 0;
    for (const json& pin : list_member(node, "pins")) {
      const std::string pin_id = new_row_id();
      new_ids[text_member(pin, "id").value_or("")] = pin_id;
      target.statements.run(
          "INSERT INTO pins (id, node_id, name, direction, pin_type, sub_type, default_val, "
          "sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
          pin_id, node_id, text_member(pin, "name").value_or(""),
          text_member(pin, "direction").value_or("input"),
          text_member(pin, "pin_type").value_or("exec"), text_member(pin, "sub_type"),
          text_member(pin, "default_value"), position++);
    }
  }
  for (const json& edge : list_member(graph, "edges")) {
    const auto from = new_ids.find(text_member(edge, "from_pin").value_or(""));
    const auto to = new_ids.find(text_member(edge, "to_pin").value_or(""));
    if (from == new_ids.end() || to == new_ids.end()) continue;
    target.statements.run(
        "INSERT OR IGNORE INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES (?1, ?2, "
        "?3, ?4)",
        new_row_id(), function_id, from->second, to->second);
  }
}

// Two items that one name would give to one place: the later one's file names both, in path
// order, as the import cannot tell which of the two the user meant.
Error same_name(std::string_view what, const std::string& name, const fs::path& one,
                const fs::path& other) {
  const auto [first, second] = std::minmax(one, other);
  return Error(wv::format("Two {} have the name \"{}\": {} and {}", what, name,
                          utf8_lossy(first.native()), utf8_lossy(second.native())));
}

// Names already given within one scope, each with the file that gave it.
using NamesTaken = std::map<std::string, fs::path>;

void take_name(NamesTaken& taken, std::string_view what, const std::string& name,
               const fs::path& file) {
  const auto [it, fresh] = taken.emplace(name, file);
  if (!fresh) throw same_name(what, name, it->second, file);
}

void import_function(const ImportTarget& target, const std::string& blueprint_id,
                     const Folder& folder, const std::string& file_name, const fs::path& where,
                     NamesTaken& functions) {
  std::optional<json> doc;
  reading(where, [&] { doc = read_json(folder, file_name); });
  if (!doc) return;
  const std::string name = text_member(*doc, "name").value_or("Function");
  take_name(functions, "function files of one Blueprint", name, where);
  reading(where, [&] {
    const std::optional<std::string> notes = read_notes(target, folder, where);
    const std::string function_id = new_uuid();
    target.statements.run(
        "INSERT INTO functions (id, blueprint_id, name, is_event, archived, completed, notes, "
        "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)",
        function_id, blueprint_id, name, flag_member(*doc, "is_event"),
        flag_member(*doc, "archived"), flag_member(*doc, "completed"), notes, target.now);
    const json* graph = find_member(*doc, "graph");
    if (graph && graph->is_object()) import_graph(target, function_id, *graph);
  });
}

// The files the export's list names; none without a list. A list that cannot be read whole
// cannot tell the export's files from the user's, so the import asks for it to be mended.
std::optional<ExportRecord> files_to_read(const Folder& dir) {
  EarlierRecord record = read_export_record(dir);
  switch (record.state) {
    case EarlierRecord::State::whole:
      return std::move(record.files);
    case EarlierRecord::State::none:
      return std::nullopt;
    case EarlierRecord::State::unreadable:
      break;
  }
  throw Error(wv::format(
      "{}: the list of the export's files cannot be read whole, so the import cannot tell them "
      "from files of yours; mend the list, or remove it to import every file of the folder",
      kExportRecordName));
}

bool is_function_file(const std::string& name) {
  return is_valid_utf8(name) && name.ends_with(".json") && name != "_blueprint.json";
}

std::string insert_blueprint(const ImportTarget& target, const json& doc, const std::string& name) {
  const std::string blueprint_id = new_uuid();
  target.statements.run(
      "INSERT INTO blueprints (id, project_id, name, bp_class, ue_path, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
      blueprint_id, target.project_id, name, text_member(doc, "bp_class"),
      text_member(doc, "ue_path"), target.now);
  std::set<std::string> variables;
  for (const json& variable : list_member(doc, "variables")) {
    const std::string variable_name = text_member(variable, "name").value_or("");
    if (!variables.insert(variable_name).second) {
      throw Error(wv::format("two variables have the name \"{}\"", variable_name));
    }
    target.statements.run(
        "INSERT INTO variables (id, blueprint_id, name, var_type, default_value, category, "
        "is_replicated) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        new_uuid(), blueprint_id, variable_name, text_member(variable, "type").value_or("bool"),
        text_member(variable, "default"), text_member(variable, "category"),
        flag_member(variable, "replicated"));
  }
  return blueprint_id;
}

// Notes whose function file is not there: told as left out with it when the list names them, or
// with the "(yours)" copies; any other Markdown file of the folder is the user's.
void tell_lone_notes(const ImportTarget& target, const Folder& folder, const fs::path& where,
                     const Folder::Entry& entry) {
  if (!has_extension(entry.name, "md") || entry.name == "_blueprint.md") return;
  const fs::path function_file = fs::path(entry.name).replace_extension("json");
  if (folder.kind(function_file.native()) == Folder::Kind::file) return;
  const fs::path notes = where / entry.name;
  if (target.report.lists(notes) || kept_aside_name(entry.name)) {
    target.report.left_out(notes, where / function_file);
  }
}

void import_blueprint(const ImportTarget& target, const Folder& folder, const fs::path& where,
                      NamesTaken& blueprints) {
  const fs::path file = where / "_blueprint.json";
  std::optional<json> doc;
  if (folder.kind("_blueprint.json") == Folder::Kind::file && target.reads(file)) {
    reading(file, [&] { doc = read_json(folder, "_blueprint.json"); });
  }
  std::optional<std::string> blueprint_id;
  if (doc) {
    const std::string name = text_member(*doc, "name").value_or("Blueprint");
    take_name(blueprints, "Blueprint folders", name, where);
    reading(file, [&] { blueprint_id = insert_blueprint(target, *doc, name); });
  }
  std::vector<Folder::Entry> entries;
  reading(where, [&] { entries = folder.entries(); });
  NamesTaken functions;
  for (const Folder::Entry& entry : entries) {
    const fs::path path = where / entry.name;
    if (!is_function_file(entry.name)) {
      tell_lone_notes(target, folder, where, entry);
    } else if (!blueprint_id) {
      leave_out_function(target, folder, path, file);
    } else if (target.reads(path)) {
      import_function(target, *blueprint_id, folder, entry.name, path, functions);
    } else {
      leave_out_function(target, folder, path, path);
    }
  }
}

}  // namespace

std::optional<std::string> text_member(const json& value, std::string_view key) {
  const json* member = find_member(value, key);
  if (!member || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

bool flag_member(const json& value, std::string_view key) {
  const json* member = find_member(value, key);
  return member && member->is_boolean() && member->get<bool>();
}

double number_member(const json& value, std::string_view key) {
  const json* member = find_member(value, key);
  return member && member->is_number() ? member->get<double>() : 0.0;
}

const json& list_member(const json& value, std::string_view key) {
  static const json kNoElements = json::array();
  const json* member = find_member(value, key);
  return member && member->is_array() ? *member : kNoElements;
}

ImportSection read_section(const ImportTarget& target, std::string_view name) {
  ImportSection section;
  reading(name, [&] {
    section.folder = target.dir.folder(name);
    if (section.folder) section.entries = section.folder->entries();
  });
  return section;
}

void import_blueprints(const ImportTarget& target) {
  const fs::path where = "blueprints";
  const ImportSection section = read_section(target, "blueprints");
  NamesTaken blueprints;
  for (const Folder::Entry& entry : section.entries) {
    if (entry.kind != Folder::Kind::folder) continue;
    const fs::path blueprint_where = where / entry.name;
    std::optional<Folder> blueprint;
    reading(blueprint_where, [&] { blueprint = section.folder->folder(entry.name); });
    if (blueprint) import_blueprint(target, *blueprint, blueprint_where, blueprints);
  }
}

std::string import_project_folder(const Db& db, const fs::path& import_dir) {
  const Error not_an_export("Not a valid Wirevane export: _project.json not found");
  std::optional<Folder> dir;
  try {
    dir = Folder::open(import_dir);
  } catch (const Error&) {
    throw not_an_export;
  }
  std::optional<json> read;
  reading("_project.json", [&] { read = read_json(*dir, "_project.json"); });
  if (!read) throw not_an_export;
  const std::optional<ExportRecord> listed = files_to_read(*dir);
  if (listed && !listed->contains("_project.json")) throw not_an_export;
  ImportReport report(listed);
  const json& project = *read;
  const std::string name =
      free_project_name(db, text_member(project, "name").value_or("Imported Project"));
  PreparedStatements statements(db);
  const ImportTarget target{db, *dir, report, new_uuid(), now_seconds(), statements};

  Transaction transaction(db);
  db.run(
      "INSERT INTO projects (id, name, directory, created_at, updated_at) VALUES (?1, ?2, ?3, "
      "?4, ?4)",
      target.project_id, name, "__imported_" + target.project_id, target.now);
  import_blueprints(target);
  import_cards(target);
  import_designs(target);
  import_cpp_classes(target);
  transaction.commit();
  const std::string note = report.note();
  return note.empty() ? target.project_id : target.project_id + "\n" + note;
}

}  // namespace wv
