#include <gtest/gtest.h>

#include <string>

#include "support/fixture.h"

namespace wv {
namespace {

// Every column these commands write, of every row they could touch.
std::string snapshot(const Db& db) {
  std::string out;
  for (const char* sql :
       {"SELECT group_concat(quote(id) || quote(name) || quote(directory) || quote(updated_at), "
        "';') FROM projects",
        "SELECT group_concat(quote(id) || quote(name) || quote(archived) || quote(completed) || "
        "quote(notes) || quote(group_id) || quote(updated_at), ';') FROM blueprints",
        "SELECT group_concat(quote(id) || quote(name) || quote(prefix_rule) || quote(color), ';') "
        "FROM bp_groups",
        "SELECT group_concat(quote(id) || quote(blueprint_id) || quote(name) || quote(completed) "
        "|| quote(notes) || quote(updated_at), ';') FROM functions"}) {
    out += db.one(sql).text(0) + "\n";
  }
  return out;
}

TEST(MissingItems, CommandsOnAnIdThatIsGoneSaySoAndChangeNothing) {
  test::CommandFixture f;
  f.db().exec(
      "INSERT INTO projects (id, name, directory, updated_at) VALUES ('p1', 'P', 'P', 0);"
      "INSERT INTO blueprints (id, project_id, name, updated_at) VALUES ('b1', 'p1', 'BP', 0);"
      "INSERT INTO bp_groups (id, project_id, name, color) VALUES ('g1', 'p1', 'G', 'red');"
      "INSERT INTO functions (id, blueprint_id, name, updated_at) VALUES ('f1', 'b1', 'Fn', 0);");
  const std::string before = snapshot(f.db());

  struct Case {
    const char* command;
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"rename_project", R"({"id": "x", "name": "Q"})", "Project not found"},
      {"rename_blueprint", R"({"id": "x", "name": "BQ"})", "Blueprint not found"},
      {"set_blueprint_archived", R"({"id": "x", "archived": true})", "Blueprint not found"},
      {"set_blueprint_completed", R"({"id": "x", "completed": true})", "Blueprint not found"},
      {"update_blueprint_notes", R"({"id": "x", "notes": "n"})", "Blueprint not found"},
      {"assign_blueprint_group", R"({"blueprintId": "x", "groupId": "g1"})", "Blueprint not found"},
      {"assign_blueprint_group", R"({"blueprintId": "x", "groupId": null})", "Blueprint not found"},
      {"update_group", R"({"input": {"id": "x", "name": "H", "color": "blue"}})",
       "Group not found"},
      {"update_group", R"({"input": {"id": "x"}})", "Group not found"},
      {"rename_function", R"({"id": "x", "name": "Gn"})", "Function not found"},
      {"set_function_completed", R"({"id": "x", "completed": true})", "Function not found"},
      {"move_function", R"({"functionId": "x", "targetBlueprintId": "b1"})", "Function not found"},
      {"save_function_notes", R"({"id": "x", "notes": "n"})", "Function not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(f.error(c.command, c.args), std::string(c.error) + ": Query returned no rows");
    EXPECT_EQ(snapshot(f.db()), before);
  }
}

}  // namespace
}  // namespace wv
