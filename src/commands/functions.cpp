/*
 * Synchronous commands that list, create, rename, move, annotate, complete and delete the
 * functions of a blueprint. Each handler reads its named arguments from the Call and takes the
 * database from it. Most handlers check with require_item that the ids exist, then run one
 * statement. list_functions and create_function answer with objects that have the same keys; the
 * other handlers answer null.
 */
#include <array>

#include "commands/dispatcher.h"
#include "commands/not_found.h"
#include "lib/ids.h"

namespace wv {
namespace {

// is_event may be absent; create_function treats an absent value as false.
struct CreateFunctionInput {
  std::string blueprint_id;
  std::string name;
  std::optional<bool> is_event;

  static constexpr std::string_view kName = "CreateFunctionInput";
  static constexpr auto fields() {
    return std::tuple{field("blueprint_id", &CreateFunctionInput::blueprint_id),
                      field("name", &CreateFunctionInput::name),
                      field("is_event", &CreateFunctionInput::is_event)};
  }
};

// The LEFT JOIN keeps functions that have no nodes, and COUNT(n.id) counts only matched nodes, so
// these functions get a node_count of 0. Events sort first because of is_event DESC, then
// functions sort by name.
ojson list_functions(const Call& call) {
  const auto blueprint_id = call.arg<std::string>("blueprintId");
  const auto db = call.db();
  Statement stmt = db->prepare(
      "SELECT f.id, f.blueprint_id, f.name, f.is_event, f.archived, f.completed, f.notes, "
      "COUNT(n.id) as node_count, f.created_at, f.updated_at FROM functions f LEFT JOIN nodes n "
      "ON n.function_id = f.id WHERE f.blueprint_id = ?1 GROUP BY f.id ORDER BY f.is_event DESC, "
      "f.name ASC");
  stmt.bind(blueprint_id);
  ojson list = ojson::array();
  while (stmt.step()) {
    list.push_back(ojson{{"id", stmt.text(0)},
                         {"blueprint_id", stmt.text(1)},
                         {"name", stmt.text(2)},
                         {"is_event", stmt.flag(3)},
                         {"archived", stmt.flag(4)},
                         {"completed", stmt.flag(5)},
                         {"notes", stmt.optional_text(6)},
                         {"node_count", stmt.integer(7)},
                         {"created_at", stmt.integer(8)},
                         {"updated_at", stmt.integer(9)}});
  }
  return list;
}

// Both timestamps bind ?5, so a new function has created_at equal to updated_at. The answer has
// the same shape as a list_functions row, built from known values instead of being read back.
ojson create_function(const Call& call) {
  const auto input = call.arg<CreateFunctionInput>("input");
  const auto db = call.db();
  require_item(*db, kBlueprintItem, input.blueprint_id);
  const std::string id = new_uuid();
  const std::int64_t now = now_seconds();
  const bool is_event = input.is_event.value_or(false);
  db->run(
      "INSERT INTO functions (id, blueprint_id, name, is_event, created_at, updated_at) VALUES "
      "(?1, ?2, ?3, ?4, ?5, ?5)",
      id, input.blueprint_id, input.name, is_event, now);
  return ojson{{"id", id},           {"blueprint_id", input.blueprint_id},
               {"name", input.name}, {"is_event", is_event},
               {"archived", false},  {"completed", false},
               {"notes", nullptr},   {"node_count", 0},
               {"created_at", now},  {"updated_at", now}};
}

ojson rename_function(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto name = call.arg<std::string>("name");
  const auto db = call.db();
  require_item(*db, kFunctionItem, id);
  // Renaming also moves updated_at forward.
  db->run("UPDATE functions SET name = ?1, updated_at = ?2 WHERE id = ?3", name, now_seconds(), id);
  return nullptr;
}

ojson set_function_completed(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto completed = call.arg<bool>("completed");
  const auto db = call.db();
  require_item(*db, kFunctionItem, id);
  // Unlike rename, move and notes, this update leaves updated_at as it was.
  db->run("UPDATE functions SET completed = ?1 WHERE id = ?2", completed, id);
  return nullptr;
}

// Both ids are checked before the update, so an unknown target blueprint raises an error and
// changes nothing.
ojson move_function(const Call& call) {
  const auto function_id = call.arg<std::string>("functionId");
  const auto target_blueprint_id = call.arg<std::string>("targetBlueprintId");
  const auto db = call.db();
  require_item(*db, kFunctionItem, function_id);
  require_item(*db, kBlueprintItem, target_blueprint_id);
  db->run("UPDATE functions SET blueprint_id = ?1, updated_at = ?2 WHERE id = ?3",
          target_blueprint_id, now_seconds(), function_id);
  return nullptr;
}

ojson save_function_notes(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto notes = call.arg<std::string>("notes");
  const auto db = call.db();
  require_item(*db, kFunctionItem, id);
  db->run("UPDATE functions SET notes = ?1, updated_at = ?2 WHERE id = ?3", notes, now_seconds(),
          id);
  return nullptr;
}

// No existence check runs here: an unknown id deletes no rows and still answers null.
ojson delete_function(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  db->run("DELETE FROM functions WHERE id = ?1", id);
  return nullptr;
}

constexpr std::array kFunctionCommands = {
    Command{"list_functions", Run::sync, list_functions},
    Command{"create_function", Run::sync, create_function},
    Command{"rename_function", Run::sync, rename_function},
    Command{"move_function", Run::sync, move_function},
    Command{"save_function_notes", Run::sync, save_function_notes},
    Command{"set_function_completed", Run::sync, set_function_completed},
    Command{"delete_function", Run::sync, delete_function},
};

}  // namespace

// The span views a constexpr array with static storage, so it stays valid for the program's
// lifetime.
std::span<const Command> function_commands() { return kFunctionCommands; }

}  // namespace wv
