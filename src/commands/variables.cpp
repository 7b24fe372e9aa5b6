/*
 * Two commands list a blueprint's variables: list_variables answers its non-local ones, and
 * list_local_variables its locals grouped by owning function. The grouped list takes one query for
 * the functions, then one query per function for its locals.
 */
#include <array>

#include "commands/dispatcher.h"

namespace wv {
namespace {

// Both lists fail as a whole on a row that does not read: nothing partial is answered.
ojson list_variables(const Call& call) {
  const auto blueprint_id = call.arg<std::string>("blueprintId");
  const auto db = call.db();
  // is_local = 0 keeps locals out. default_value and category may be NULL, hence optional_text,
  // and NULL categories sort first.
  Statement stmt = db->prepare(
      "SELECT id, blueprint_id, name, var_type, default_value, category, is_replicated FROM "
      "variables WHERE blueprint_id = ?1 AND is_local = 0 ORDER BY category ASC, name ASC");
  stmt.bind(blueprint_id);
  ojson list = ojson::array();
  while (stmt.step()) {
    list.push_back(ojson{{"id", stmt.text(0)},
                         {"blueprint_id", stmt.text(1)},
                         {"name", stmt.text(2)},
                         {"var_type", stmt.text(3)},
                         {"default_value", stmt.optional_text(4)},
                         {"category", stmt.optional_text(5)},
                         {"is_replicated", stmt.flag(6)}});
  }
  return list;
}

struct OwningFunction {
  std::string id;
  std::string name;
};

std::vector<OwningFunction> functions_with_locals(const Db& db, const std::string& blueprint_id) {
  // DISTINCT gives one entry per function however many locals it has. The inner join leaves out
  // any local whose function_id has no functions row.
  Statement stmt = db.prepare(
      "SELECT DISTINCT v.function_id, f.name\n"
      "             FROM variables v\n"
      "             JOIN functions f ON f.id = v.function_id\n"
      "             WHERE v.blueprint_id = ?1 AND v.is_local = 1\n"
      "             ORDER BY f.name ASC");
  stmt.bind(blueprint_id);
  std::vector<OwningFunction> functions;
  while (stmt.step()) functions.push_back({stmt.text(0), stmt.text(1)});
  return functions;
}

// Generic objects: their keys come out sorted.
json local_variables(const Db& db, const std::string& function_id) {
  Statement stmt = db.prepare(
      "SELECT id, function_id, name, var_type, default_value\n"
      "                 FROM variables\n"
      "                 WHERE function_id = ?1 AND is_local = 1\n"
      "                 ORDER BY name ASC");
  stmt.bind(function_id);
  json vars = json::array();
  while (stmt.step()) {
    vars.push_back(json{{"id", stmt.text(0)},
                        {"function_id", stmt.text(1)},
                        {"name", stmt.text(2)},
                        {"var_type", stmt.text(3)},
                        {"default_value", stmt.optional_text(4)}});
  }
  return vars;
}

ojson list_local_variables(const Call& call) {
  const auto blueprint_id = call.arg<std::string>("blueprintId");
  const auto db = call.db();
  json groups = json::array();
  // Functions come sorted by name, so the groups follow that order, and each group's vars follow
  // name order.
  for (const auto& function : functions_with_locals(*db, blueprint_id)) {
    groups.push_back(json{{"function_id", function.id},
                          {"function_name", function.name},
                          {"vars", local_variables(*db, function.id)}});
  }
  // The groups are generic objects too, so their keys also come sorted; they become ojson only
  // here.
  return ojson(groups);
}

constexpr std::array kVariableCommands = {
    Command{"list_variables", Run::sync, list_variables},
    Command{"list_local_variables", Run::sync, list_local_variables},
};

}  // namespace

std::span<const Command> variable_commands() { return kVariableCommands; }

}  // namespace wv
