/*
 * Commands on a project's Blueprints: listing, creating, renaming, flags, notes, ordering,
 * deletion, reading the stored widget tree and data table, and finding which Blueprint calls or
 * casts to which. Each reads its arguments through Call and holds the locked command connection
 * from call.db() for its whole run; most check the item with require_item before touching it.
 * create_blueprint inserts the row and then places it in the first group whose prefix rule starts
 * its name. get_blueprint_dependencies builds in-memory maps of live Blueprints and of function
 * owners, matches each function node's display name against them, and answers the sorted unique
 * pairs. kBlueprintCommands lists every command, and blueprint_commands hands that list out.
 */
#include <algorithm>
#include <array>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "commands/dispatcher.h"
#include "commands/not_found.h"
#include "lib/ids.h"
#include "lib/rows.h"
#include "lib/text_case.h"

namespace wv {
namespace {

struct CreateBlueprintInput {
  std::string project_id;
  std::string name;
  std::optional<std::string> bp_class;
  std::optional<std::string> ue_path;

  static constexpr std::string_view kName = "CreateBlueprintInput";
  static constexpr auto fields() {
    return std::tuple{field("project_id", &CreateBlueprintInput::project_id),
                      field("name", &CreateBlueprintInput::name),
                      field("bp_class", &CreateBlueprintInput::bp_class),
                      field("ue_path", &CreateBlueprintInput::ue_path)};
  }
};

// Column positions must match the SELECT list in list_blueprints: 0 to 12, with the two flags at 5
// and 6 and the count at 10.
ojson blueprint_record(const Statement& row) {
  return ojson{{"id", row.text(0)},
               {"project_id", row.text(1)},
               {"name", row.text(2)},
               {"bp_class", row.optional_text(3)},
               {"ue_path", row.optional_text(4)},
               {"archived", row.flag(5)},
               {"completed", row.flag(6)},
               {"group_id", row.optional_text(7)},
               {"notes", row.optional_text(8)},
               {"asset_type", row.optional_text(9)},
               {"function_count", row.integer(10)},
               {"created_at", row.integer(11)},
               {"updated_at", row.integer(12)}};
}

ojson list_blueprints(const Call& call) {
  const auto project_id = call.arg<std::string>("projectId");
  const auto db = call.db();
  // The LEFT JOIN keeps Blueprints with no functions, whose COUNT(f.id) is then 0; equal
  // sort_order values fall back to name order.
  Statement stmt = db->prepare(
      "SELECT b.id, b.project_id, b.name, b.bp_class, b.ue_path, b.archived, b.completed, "
      "b.group_id, b.notes, b.asset_type, COUNT(f.id) as function_count, b.created_at, "
      "b.updated_at FROM blueprints b LEFT JOIN functions f ON f.blueprint_id = b.id WHERE "
      "b.project_id = ?1 GROUP BY b.id ORDER BY b.sort_order ASC, b.name ASC");
  stmt.bind(project_id);
  ojson list = ojson::array();
  while (stmt.step()) list.push_back(blueprint_record(stmt));
  return list;
}

// The first group by position whose rule starts the name. The name is upper-cased in full here,
// the rule only in ASCII by the engine, and the rule's \, % and _ stand for themselves.
std::optional<std::string> join_first_matching_group(const Db& db, const std::string& id,
                                                     const CreateBlueprintInput& input) {
  try {
    // The rule is escaped so it matches only as a prefix: rule "bp_" becomes the pattern "BP\_%",
    // which matches the name "BP_Door" upper-cased but not "BPXDoor". No matching group leaves the
    // subquery NULL, and the group_id IS NULL test never replaces a group already set.
    db.run(R"sql(UPDATE blueprints SET group_id = (
  SELECT id FROM bp_groups WHERE project_id = ?1 AND prefix_rule IS NOT NULL
  AND UPPER(?2) LIKE REPLACE(REPLACE(REPLACE(UPPER(prefix_rule), '\', '\\'), '%', '\%'), '_', '\_') || '%' ESCAPE '\'
  ORDER BY order_index ASC LIMIT 1
) WHERE id = ?3 AND group_id IS NULL)sql",
           input.project_id, upper_case(input.name), id);
  } catch (const Error&) {
    // The Blueprint exists already; without a group it is still a good answer.
  }
  // Read back from the row, so the answer holds the stored group even when the update failed.
  return first_text(db, "SELECT group_id FROM blueprints WHERE id = ?1", id);
}

ojson create_blueprint(const Call& call) {
  const auto input = call.arg<CreateBlueprintInput>("input");
  const auto db = call.db();
  const std::string id = new_uuid();
  require_item(*db, kProjectItem, input.project_id);
  // One clock reading serves as both created_at and updated_at, bound once as ?6.
  const std::int64_t now = now_seconds();
  db->run(
      "INSERT INTO blueprints (id, project_id, name, bp_class, ue_path, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
      id, input.project_id, input.name, input.bp_class, input.ue_path, now);
  const auto group_id = join_first_matching_group(*db, id, input);
  // Built from the input instead of read back; a new Blueprint has no functions, hence the 0.
  return ojson{{"id", id},
               {"project_id", input.project_id},
               {"name", input.name},
               {"bp_class", input.bp_class},
               {"ue_path", input.ue_path},
               {"archived", false},
               {"completed", false},
               {"group_id", group_id},
               {"notes", nullptr},
               {"asset_type", nullptr},
               {"function_count", 0},
               {"created_at", now},
               {"updated_at", now}};
}

ojson rename_blueprint(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto name = call.arg<std::string>("name");
  const auto db = call.db();
  require_item(*db, kBlueprintItem, id);
  const std::int64_t now = now_seconds();
  // Renaming moves updated_at, while the archived and completed flags below leave it as it was.
  db->run("UPDATE blueprints SET name = ?1, updated_at = ?2 WHERE id = ?3", name, now, id);
  return nullptr;
}

ojson set_blueprint_archived(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto archived = call.arg<bool>("archived");
  const auto db = call.db();
  require_item(*db, kBlueprintItem, id);
  db->run("UPDATE blueprints SET archived = ?1 WHERE id = ?2", archived, id);
  return nullptr;
}

ojson set_blueprint_completed(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto completed = call.arg<bool>("completed");
  const auto db = call.db();
  require_item(*db, kBlueprintItem, id);
  db->run("UPDATE blueprints SET completed = ?1 WHERE id = ?2", completed, id);
  return nullptr;
}

ojson update_blueprint_notes(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto notes = call.arg<std::string>("notes");
  const auto db = call.db();
  require_item(*db, kBlueprintItem, id);
  db->run("UPDATE blueprints SET notes = ?1, updated_at = unixepoch() WHERE id = ?2", notes, id);
  return nullptr;
}

ojson reorder_blueprints(const Call& call) {
  const auto ids = call.arg<std::vector<std::string>>("ids");
  const auto db = call.db();
  // Each id's place in the list becomes its sort_order, e.g. ["b", "a"] gives b 0 and a 1. Unknown
  // ids update nothing and ids left out keep their order. Without a transaction, a failure
  // part-way leaves the earlier ids already moved.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    db->run("UPDATE blueprints SET sort_order = ?1 WHERE id = ?2", static_cast<std::int64_t>(i),
            ids[i]);
  }
  return nullptr;
}

ojson delete_blueprint(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  // With no require_item, an unknown id answers null without error.
  db->run("DELETE FROM blueprints WHERE id = ?1", id);
  return nullptr;
}

ojson get_blueprint_widget_tree(const Call& call) {
  const auto blueprint_id = call.arg<std::string>("blueprintId");
  const auto db = call.db();
  require_item(*db, kBlueprintItem, blueprint_id);
  const Statement row = db->one("SELECT widget_tree FROM blueprints WHERE id = ?1", blueprint_id);
  // Handed over unparsed: the page reads the tree itself.
  return ojson{{"widget_tree", row.optional_text(0)}};
}

ojson get_blueprint_data_table(const Call& call) {
  const auto blueprint_id = call.arg<std::string>("blueprintId");
  const auto db = call.db();
  require_item(*db, kBlueprintItem, blueprint_id);
  const Statement row = db->one("SELECT data_table FROM blueprints WHERE id = ?1", blueprint_id);
  const auto text = row.optional_text(0);
  // No stored table answers empty columns and rows instead of null.
  if (!text) return ojson{{"columns", ojson::array()}, {"rows", ojson::array()}};
  // Parsed into the generic form, so every object comes out with its keys sorted; a broken text
  // answers the reader's words with where it stopped.
  return ojson(parse_json_document(*text));
}

// One "from calls or casts to" pair with the node name behind it; ordering and equality over all
// three fields let sort and unique drop duplicates.
struct Dependency {
  std::string from_bp_id;
  std::string to_bp_name;
  std::string fn_name;

  auto key() const { return std::tie(from_bp_id, to_bp_name, fn_name); }
  bool operator<(const Dependency& other) const { return key() < other.key(); }
  bool operator==(const Dependency& other) const { return key() == other.key(); }
};

// Reads the two text columns of a row; a row that does not hold two texts is passed over.
std::optional<std::pair<std::string, std::string>> two_texts(const Statement& row) {
  try {
    return std::pair{row.text(0), row.text(1)};
  } catch (const Error&) {
    return std::nullopt;
  }
}

constexpr std::string_view kCastPrefix = "Cast To ";

ojson get_blueprint_dependencies(const Call& call) {
  const auto project_id = call.arg<std::string>("projectId");
  const auto db = call.db();

  // Only unarchived Blueprints count as callers or targets; calls found in archived ones are
  // dropped at the caller lookup.
  std::unordered_map<std::string, std::string> live;  // id -> name
  std::unordered_set<std::string> live_names;
  Statement blueprints =
      db->prepare("SELECT id, name FROM blueprints WHERE project_id = ?1 AND archived = 0");
  blueprints.bind(project_id);
  while (blueprints.step()) {
    if (auto row = two_texts(blueprints)) {
      live_names.insert(row->second);
      live.insert_or_assign(std::move(row->first), std::move(row->second));
    }
  }

  // A Blueprint appears once for each function of that name it holds, so two same-named functions
  // in one other Blueprint count as two owners and make the call ambiguous.
  std::unordered_map<std::string, std::vector<std::string>> owners;  // function -> Blueprints
  Statement functions = db->prepare(
      "SELECT f.name, b.name FROM functions f JOIN blueprints b ON b.id = f.blueprint_id WHERE "
      "b.project_id = ?1 AND b.archived = 0");
  functions.bind(project_id);
  while (functions.step()) {
    if (auto row = two_texts(functions)) owners[row->first].push_back(std::move(row->second));
  }

  std::vector<Dependency> found;
  Statement calls = db->prepare(
      "SELECT n.display_name, b.id FROM nodes n JOIN functions f ON f.id = n.function_id JOIN "
      "blueprints b ON b.id = f.blueprint_id WHERE b.project_id = ?1 AND n.node_type = 'F'");
  calls.bind(project_id);
  while (calls.step()) {
    const auto row = two_texts(calls);
    if (!row) continue;
    const auto& [display_name, caller_id] = *row;
    const auto caller = live.find(caller_id);
    if (caller == live.end()) continue;
    const std::string& caller_name = caller->second;

    // E.g. "Cast To BP_Door" targets "BP_Door", kept only when a live Blueprint has that name and
    // it is not the caller itself.
    if (display_name.starts_with(kCastPrefix)) {
      // A cast names its target; it is never taken for a call.
      std::string target = display_name.substr(kCastPrefix.size());
      if (live_names.contains(target) && target != caller_name) {
        found.push_back({caller_id, std::move(target), display_name});
      }
      continue;
    }
    const auto owner = owners.find(display_name);
    if (owner == owners.end()) continue;
    const std::string* target = nullptr;
    int others = 0;
    // Owners named like the caller are skipped: e.g. owners [Door, Gate, Caller] give two others
    // and no dependency, [Door, Caller] give Door.
    for (const auto& name : owner->second) {
      if (name == caller_name) continue;
      target = &name;
      ++others;
    }
    // A call that two other Blueprints could answer is ambiguous and left out.
    if (others == 1) found.push_back({caller_id, *target, display_name});
  }

  // Sorting first lets unique remove repeats, e.g. the same call placed twice in one function.
  std::stable_sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());

  ojson list = ojson::array();
  for (const auto& dep : found) {
    list.push_back(ojson{
        {"from_bp_id", dep.from_bp_id}, {"to_bp_name", dep.to_bp_name}, {"fn_name", dep.fn_name}});
  }
  return list;
}

// Every command here runs synchronously.
constexpr std::array kBlueprintCommands = {
    Command{"list_blueprints", Run::sync, list_blueprints},
    Command{"create_blueprint", Run::sync, create_blueprint},
    Command{"rename_blueprint", Run::sync, rename_blueprint},
    Command{"set_blueprint_archived", Run::sync, set_blueprint_archived},
    Command{"set_blueprint_completed", Run::sync, set_blueprint_completed},
    Command{"update_blueprint_notes", Run::sync, update_blueprint_notes},
    Command{"reorder_blueprints", Run::sync, reorder_blueprints},
    Command{"delete_blueprint", Run::sync, delete_blueprint},
    Command{"get_blueprint_widget_tree", Run::sync, get_blueprint_widget_tree},
    Command{"get_blueprint_data_table", Run::sync, get_blueprint_data_table},
    Command{"get_blueprint_dependencies", Run::sync, get_blueprint_dependencies},
};

}  // namespace

std::span<const Command> blueprint_commands() { return kBlueprintCommands; }

}  // namespace wv
