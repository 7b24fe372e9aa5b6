/*
 * Keeps a project's Blueprint groups in bp_groups and answers the commands that list, change,
 * order and remove them and that put a Blueprint in one. A group's place is its order_index: a new
 * group goes after the last, and reorder_groups rewrites the places from a list. A group made with
 * a prefix rule takes, then and only then, each ungrouped Blueprint of its project whose
 * upper-cased name starts with the rule. Every handler runs synchronously from the table that
 * group_commands gives out.
 */
#include <array>

#include "commands/dispatcher.h"
#include "commands/not_found.h"
#include "lib/ids.h"
#include "lib/text_case.h"

namespace wv {
namespace {

struct CreateGroupInput {
  std::string project_id;
  std::string name;
  std::optional<std::string> prefix_rule;
  std::optional<std::string> color;

  static constexpr std::string_view kName = "CreateGroupInput";
  static constexpr auto fields() {
    return std::tuple{field("project_id", &CreateGroupInput::project_id),
                      field("name", &CreateGroupInput::name),
                      field("prefix_rule", &CreateGroupInput::prefix_rule),
                      field("color", &CreateGroupInput::color)};
  }
};

// Only id is needed: each other member that is set is written by its own UPDATE, and one left
// unset keeps the stored value, so a rule or color is never set back to NULL here.
struct UpdateGroupInput {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> prefix_rule;
  std::optional<std::string> color;

  static constexpr std::string_view kName = "UpdateGroupInput";
  static constexpr auto fields() {
    return std::tuple{field("id", &UpdateGroupInput::id), field("name", &UpdateGroupInput::name),
                      field("prefix_rule", &UpdateGroupInput::prefix_rule),
                      field("color", &UpdateGroupInput::color)};
  }
};

ojson list_groups(const Call& call) {
  const auto project_id = call.arg<std::string>("projectId");
  const auto db = call.db();
  // Name breaks ties, so groups sharing a position, such as the 0 that a failed position read
  // gives, still list in one fixed order.
  Statement stmt = db->prepare(
      "SELECT id, project_id, name, prefix_rule, color, order_index, created_at FROM bp_groups "
      "WHERE project_id = ?1 ORDER BY order_index ASC, name ASC");
  stmt.bind(project_id);
  ojson list = ojson::array();
  while (stmt.step()) {
    list.push_back(ojson{{"id", stmt.text(0)},
                         {"project_id", stmt.text(1)},
                         {"name", stmt.text(2)},
                         {"prefix_rule", stmt.optional_text(3)},
                         {"color", stmt.optional_text(4)},
                         {"order_index", stmt.integer(5)},
                         {"created_at", stmt.integer(6)}});
  }
  return list;
}

// One past the project's highest order_index; COALESCE gives -1 when the project has no groups, so
// the first group gets 0, and groups at 0, 1 and 4 give 5.
std::int64_t next_group_position(const Db& db, const std::string& project_id) {
  try {
    return db
        .one("SELECT COALESCE(MAX(order_index), -1) + 1 FROM bp_groups WHERE project_id = ?1",
             project_id)
        .integer(0);
  } catch (const Error&) {
    // Any position will do; the user can reorder.
    return 0;
  }
}

// A LIKE pattern for names that begin with the rule: the rule upper-cased in full, its \, % and _
// escaped so they stand for themselves.
std::string prefix_pattern(std::string_view rule) {
  // The rule "bp_a%" gives "BP\_A\%%": upper-cased, its _ and % escaped, then the trailing % that
  // lets any rest of the name follow.
  std::string pattern;
  for (const char c : upper_case(rule)) {
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

ojson create_group(const Call& call) {
  const auto input = call.arg<CreateGroupInput>("input");
  const auto db = call.db();
  require_item(*db, kProjectItem, input.project_id);
  const std::string id = new_uuid();
  const std::int64_t now = now_seconds();
  const std::int64_t position = next_group_position(*db, input.project_id);
  db->run(
      "INSERT INTO bp_groups (id, project_id, name, prefix_rule, color, order_index, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      id, input.project_id, input.name, input.prefix_rule, input.color, position, now);
  // The rule is applied once, at creation: Blueprints made later and a rule changed through
  // update_group are not matched again, and Blueprints already in a group stay where they are.
  if (input.prefix_rule) {
    // Only the engine's ASCII folding applies to the names here.
    db->run(
        "UPDATE blueprints SET group_id = ?1 WHERE project_id = ?2 AND group_id IS NULL AND "
        "UPPER(name) LIKE ?3 ESCAPE '\\'",
        id, input.project_id, prefix_pattern(*input.prefix_rule));
  }
  // Answers the row from the values just written, without reading it back.
  return ojson{{"id", id},
               {"project_id", input.project_id},
               {"name", input.name},
               {"prefix_rule", input.prefix_rule},
               {"color", input.color},
               {"order_index", position},
               {"created_at", now}};
}

ojson update_group(const Call& call) {
  const auto input = call.arg<UpdateGroupInput>("input");
  const auto db = call.db();
  require_item(*db, kGroupItem, input.id);
  if (input.name) db->run("UPDATE bp_groups SET name = ?1 WHERE id = ?2", *input.name, input.id);
  if (input.prefix_rule) {
    db->run("UPDATE bp_groups SET prefix_rule = ?1 WHERE id = ?2", *input.prefix_rule, input.id);
  }
  if (input.color) db->run("UPDATE bp_groups SET color = ?1 WHERE id = ?2", *input.color, input.id);
  return nullptr;
}

ojson delete_group(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  // Blueprints are freed from the group before it goes, so none keeps its id; an id that names no
  // group changes nothing and still succeeds.
  db->run("UPDATE blueprints SET group_id = NULL WHERE group_id = ?1", id);
  db->run("DELETE FROM bp_groups WHERE id = ?1", id);
  return nullptr;
}

ojson assign_blueprint_group(const Call& call) {
  const auto blueprint_id = call.arg<std::string>("blueprintId");
  // A null groupId writes NULL, taking the Blueprint out of any group.
  const auto group_id = call.arg<std::optional<std::string>>("groupId");
  const auto db = call.db();
  require_item(*db, kBlueprintItem, blueprint_id);
  require_item(*db, kGroupItem, group_id);
  db->run("UPDATE blueprints SET group_id = ?1 WHERE id = ?2", group_id, blueprint_id);
  return nullptr;
}

ojson reorder_groups(const Call& call) {
  const auto ids = call.arg<std::vector<std::string>>("ids");
  const auto db = call.db();
  // Each id gets its index in the list: ["b", "a"] sets b to 0 and a to 1. Groups left out of the
  // list keep their old order_index, and an id naming no group updates nothing.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    db->run("UPDATE bp_groups SET order_index = ?1 WHERE id = ?2", static_cast<std::int64_t>(i),
            ids[i]);
  }
  return nullptr;
}

constexpr std::array kGroupCommands = {
    Command{"list_groups", Run::sync, list_groups},
    Command{"create_group", Run::sync, create_group},
    Command{"update_group", Run::sync, update_group},
    Command{"delete_group", Run::sync, delete_group},
    Command{"assign_blueprint_group", Run::sync, assign_blueprint_group},
    Command{"reorder_groups", Run::sync, reorder_groups},
};

}  // namespace

std::span<const Command> group_commands() { return kGroupCommands; }

}  // namespace wv
