/*
 * Tests the function commands: listing, creating, renaming, moving, saving notes, marking
 * completed and deleting, against a small fixed data set. Each test starts from the rows SetUp
 * inserts and reads results back through list_functions with row and names. Checks cover both the
 * answer's JSON, including key order through ojson, and what the database holds afterwards.
 * Timestamps start at 0, so a test can tell whether a command stamped updated_at.
 */
#include <gtest/gtest.h>

#include "support/fixture.h"

namespace wv {
namespace {

using Names = std::vector<std::string>;

// Blueprint b1 with two events and three functions (one archived, one with a small graph), and
// an empty Blueprint b2; all times at 0 so any stamp shows.
class Functions : public ::testing::Test {
 protected:
  // The archived 'apply' differs from 'Apply' only by case, so both rows insert and the list must
  // order them by byte. Card c1 links to function apply, so a delete can be checked to clear that
  // link. The project id and pin id are both 'p1' but sit in different tables.
  void SetUp() override {
    f.db().exec(
        "INSERT INTO projects (id, name, directory) VALUES ('p1', 'P1', 'P1');"
        "INSERT INTO blueprints (id, project_id, name) VALUES ('b1', 'p1', 'A'), ('b2', 'p1', "
        "'B');"
        "INSERT INTO functions (id, blueprint_id, name, is_event, archived, created_at, "
        "updated_at) VALUES ('zed', 'b1', 'Zed', 0, 0, 0, 0), ('tick', 'b1', 'Tick', 1, 0, 0, 0), "
        "('apply', 'b1', 'Apply', 0, 0, 0, 0), ('lower', 'b1', 'apply', 0, 1, 0, 0), "
        "('begin', 'b1', 'BeginPlay', 1, 0, 0, 0);"
        "INSERT INTO nodes (id, function_id, node_type, display_name) VALUES "
        "('n1', 'apply', 'F', 'x'), ('n2', 'apply', 'F', 'y');"
        "INSERT INTO pins (id, node_id, name, direction, pin_type) VALUES "
        "('p1', 'n1', 'then', 'output', 'exec'), ('p2', 'n2', 'execute', 'input', 'exec');"
        "INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES "
        "('e1', 'apply', 'p1', 'p2');"
        "INSERT INTO bgl_cache (function_id, bgl_text) VALUES ('apply', '# BGL v2.0');"
        "INSERT INTO cards (id, project_id, title, blueprint_id, function_id) VALUES "
        "('c1', 'p1', 'T', 'b1', 'apply');");
  }

  json list(const std::string& blueprint = "b1") {
    return f.ok("list_functions", json{{"blueprintId", blueprint}}.dump());
  }

  // Collects names in the order the command answers, so order assertions test the command's own
  // sort.
  Names names(const std::string& blueprint = "b1") {
    Names out;
    for (const auto& fn : list(blueprint)) out.push_back(fn["name"]);
    return out;
  }

  // Searches both Blueprints because a moved function changes Blueprint. Returns null when the id
  // is in neither, which the delete test relies on.
  json row(const std::string& id) {
    for (const auto& blueprint : {"b1", "b2"}) {
      for (const auto& fn : list(blueprint)) {
        if (fn["id"] == id) return fn;
      }
    }
    return nullptr;
  }

  test::CommandFixture f;
};

TEST_F(Functions, ListPutsEventsFirstThenNamesByBytes) {
  // Events come first, then the rest by byte order. Uppercase 'A' (0x41) and 'Z' (0x5A) sort
  // before lowercase 'a' (0x61), so the archived "apply" is listed last.
  EXPECT_EQ(names(), (Names{"BeginPlay", "Tick", "Apply", "Zed", "apply"}));
  EXPECT_EQ(list("b2"), json::array());

  const Outcome outcome = f.invoke("list_functions", R"({"blueprintId": "b1"})");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  // Parsed as ojson to keep the answer's key order, which the dump comparison below checks.
  const ojson listed = ojson::parse(outcome.body);
  // node_count 2 counts n1 and n2; the edge and the cache row add nothing.
  EXPECT_EQ(listed[2].dump(),
            R"({"id":"apply","blueprint_id":"b1","name":"Apply","is_event":false,)"
            R"("archived":false,"completed":false,"notes":null,"node_count":2,"created_at":0,)"
            R"("updated_at":0})");
  EXPECT_EQ(listed[0]["is_event"], true);
  EXPECT_EQ(listed[3]["node_count"], 0);
  EXPECT_EQ(listed[4]["archived"], true);
}

TEST_F(Functions, CreateAnswersTheNewRecord) {
  struct Case {
    const char* input;
    bool is_event;
  };
  // An explicit null is_event is treated like an absent one and gives false.
  const std::vector<Case> cases = {
      {R"({"blueprint_id": "b2", "name": "One"})", false},
      {R"({"blueprint_id": "b2", "name": "Two", "is_event": null})", false},
      {R"({"blueprint_id": "b2", "name": "Three", "is_event": true})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // Wraps the case under "input"; the doubled braces are literal braces in the format string.
    const Outcome outcome = f.invoke("create_function", wv::format(R"({{"input": {}}})", c.input));
    ASSERT_TRUE(outcome.ok) << outcome.body;
    const ojson created = ojson::parse(outcome.body);
    std::vector<std::string> keys;
    for (const auto& [key, value] : created.items()) keys.push_back(key);
    EXPECT_EQ(keys, (Names{"id", "blueprint_id", "name", "is_event", "archived", "completed",
                           "notes", "node_count", "created_at", "updated_at"}));
    // 36 characters, the length of a hyphenated UUID.
    EXPECT_EQ(created["id"].get<std::string>().size(), 36u);
    EXPECT_EQ(created["is_event"], c.is_event);
    EXPECT_TRUE(created["notes"].is_null());
    EXPECT_EQ(created["node_count"], 0);
    EXPECT_EQ(created["created_at"], created["updated_at"]);
    // The created record must equal the row list_functions answers for the same id.
    EXPECT_EQ(row(created["id"]), json(created));
  }
}

TEST_F(Functions, NamesAreUniquePerBlueprint) {
  const std::string unique = "UNIQUE constraint failed: functions.blueprint_id, functions.name";
  EXPECT_EQ(f.error("create_function", R"({"input": {"blueprint_id": "b1", "name": "Zed"}})"),
            unique);
  EXPECT_EQ(f.error("rename_function", R"({"id": "apply", "name": "Zed"})"), unique);
  EXPECT_EQ(f.error("create_function", R"({"input": {"blueprint_id": "nope", "name": "X"}})"),
            "Blueprint not found: Query returned no rows");
  // The same name is accepted in another Blueprint, since uniqueness is per Blueprint.
  EXPECT_EQ(f.ok("create_function", R"({"input": {"blueprint_id": "b2", "name": "Zed"}})")["name"],
            "Zed");

  EXPECT_EQ(f.error("move_function", R"({"functionId": "zed", "targetBlueprintId": "b2"})"),
            unique);
  EXPECT_EQ(f.error("move_function", R"({"functionId": "zed", "targetBlueprintId": "nope"})"),
            "Blueprint not found: Query returned no rows");
  // Failed moves leave the function where it was, with its update time still 0.
  EXPECT_EQ(row("zed")["blueprint_id"], "b1");
  EXPECT_EQ(row("zed")["updated_at"], 0);
}

// Which commands stamp the update time, and what else they write.
TEST_F(Functions, WritesAndStamps) {
  struct Case {
    const char* command;
    const char* args;
    const char* field;
    json value;
    bool stamps;
  };
  // Marking completed is the only write that leaves the time unstamped. Saving empty notes and a
  // move to the function's current Blueprint both stamp.
  const std::vector<Case> cases = {
      {"set_function_completed", R"({"id": "zed", "completed": true})", "completed", true, false},
      {"rename_function", R"({"id": "zed", "name": "Zap"})", "name", "Zap", true},
      {"save_function_notes", R"({"id": "zed", "notes": "n"})", "notes", "n", true},
      {"save_function_notes", R"({"id": "zed", "notes": ""})", "notes", "", true},
      {"move_function", R"({"functionId": "zed", "targetBlueprintId": "b1"})", "blueprint_id", "b1",
       true},
      {"move_function", R"({"functionId": "apply", "targetBlueprintId": "b2"})", "blueprint_id",
       "b2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Reset for each case, so a stamp left by an earlier case cannot make this one pass.
    f.db().exec("UPDATE functions SET updated_at = 0");
    EXPECT_EQ(f.ok(c.command, c.args), nullptr);
    // rename and notes take "id" while move takes "functionId"; the fallback picks whichever is
    // present. Cases share rows, so zed is already named Zap when its notes are saved.
    const std::string id =
        parse_json(c.args).value("id", parse_json(c.args).value("functionId", ""));
    const json fn = row(id);
    EXPECT_EQ(fn[c.field], c.value);
    EXPECT_EQ(fn["updated_at"] != 0, c.stamps);
  }
  // A moved function keeps its graph, cache and id.
  EXPECT_EQ(row("apply")["node_count"], 2);
  EXPECT_EQ(f.db().one("SELECT COUNT(*) FROM bgl_cache WHERE function_id = 'apply'").integer(0), 1);
}

TEST_F(Functions, DeleteTakesTheGraphAndClearsLinks) {
  EXPECT_EQ(f.ok("delete_function", R"({"id": "apply"})"), nullptr);
  EXPECT_EQ(row("apply"), nullptr);
  // Only apply had a graph, so every count must fall to 0 once it is deleted.
  for (const char* table : {"nodes", "pins", "edges", "bgl_cache"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(f.db().one(wv::format("SELECT COUNT(*) FROM {}", table)).integer(0), 0);
  }
  const Statement card = f.db().one("SELECT blueprint_id, function_id FROM cards WHERE id = 'c1'");
  EXPECT_EQ(card.text(0), "b1");
  // The card keeps its Blueprint link but loses its function link.
  EXPECT_TRUE(card.is_null(1));
}

TEST_F(Functions, UnknownIdsChangeNothing) {
  for (const auto& [command, args] : std::vector<std::pair<const char*, const char*>>{
           {"delete_function", R"({"id": "x"})"},
       }) {
    // Deleting an unknown id is not an error: it answers null, and the list below is unchanged.
    EXPECT_EQ(f.ok(command, args), nullptr) << command;
  }
  EXPECT_EQ(names(), (Names{"BeginPlay", "Tick", "Apply", "Zed", "apply"}));
  // Leaving out notes fails at argument checking, not by clearing the notes.
  EXPECT_EQ(f.error("save_function_notes", R"({"id": "zed"})"),
            "invalid args `notes` for command `save_function_notes`: command save_function_notes "
            "missing required key notes");
}

}  // namespace
}  // namespace wv
