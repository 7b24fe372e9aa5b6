/*
 * Tests the Blueprint commands of a project: listing, creating with group assignment, flags,
 * renaming, notes, reordering, deleting, and reading the widget tree, data table and dependencies.
 * The Blueprints fixture seeds two projects, Blueprints and functions in SetUp. Its helpers wrap
 * the commands through one CommandFixture and read back names and stamps. Tests that need
 * different seed data build a fresh CommandFixture for each case, so no rows carry over between
 * cases.
 */
#include <gtest/gtest.h>

#include "support/fixture.h"

namespace wv {
namespace {

using Names = std::vector<std::string>;

// Two projects; p1 has Blueprints b1 (two functions, one archived) and b2 (none), both with their
// times at 0 so any stamp shows.
class Blueprints : public ::testing::Test {
 protected:
  // Both Blueprints have sort_order 0, and the list shows BP_A (b2) before BP_B (b1). Because
  // created_at and updated_at start at 0, any stamp shows as a positive number.
  void SetUp() override {
    f.db().exec(
        "INSERT INTO projects (id, name, directory) VALUES ('p1', 'P1', 'P1'), ('p2', 'P2', 'P2');"
        "INSERT INTO blueprints (id, project_id, name, sort_order, created_at, updated_at) VALUES "
        "('b1', 'p1', 'BP_B', 0, 0, 0), ('b2', 'p1', 'BP_A', 0, 0, 0);"
        "INSERT INTO functions (id, blueprint_id, name, archived) VALUES "
        "('f1', 'b1', 'Fire', 0), ('f2', 'b1', 'Old', 1);");
  }

  json list(const std::string& project = "p1") {
    return f.ok("list_blueprints", json{{"projectId", project}}.dump());
  }

  // Gives the Blueprint names in the order the list answers them.
  Names names(const std::string& project = "p1") {
    Names out;
    for (const auto& bp : list(project)) out.push_back(bp["name"]);
    return out;
  }

  json create(const json& input) { return f.ok("create_blueprint", json{{"input", input}}.dump()); }

  std::int64_t updated_at(const std::string& id) {
    return f.db().one("SELECT updated_at FROM blueprints WHERE id = ?1", id).integer(0);
  }

  test::CommandFixture f;
};

TEST_F(Blueprints, ListGivesRecordsWithCounts) {
  EXPECT_EQ(list("p2"), json::array());
  EXPECT_EQ(list("nope"), json::array());
  f.db().exec("UPDATE blueprints SET archived = 1, notes = 'n' WHERE id = 'b1'");

  const Outcome outcome = f.invoke("list_blueprints", R"({"projectId": "p1"})");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  EXPECT_EQ(outcome.body,
            R"([{"id":"b2","project_id":"p1","name":"BP_A","bp_class":null,"ue_path":null,)"
            R"("archived":false,"completed":false,"group_id":null,"notes":null,"asset_type":null,)"
            R"("function_count":0,"created_at":0,"updated_at":0},)"
            R"({"id":"b1","project_id":"p1","name":"BP_B","bp_class":null,"ue_path":null,)"
            R"("archived":true,"completed":false,"group_id":null,"notes":"n","asset_type":null,)"
            R"("function_count":2,"created_at":0,"updated_at":0}])");
}

TEST_F(Blueprints, CreateAnswersTheNewRecord) {
  const Outcome outcome =
      f.invoke("create_blueprint",
               R"({"input": {"project_id": "p1", "name": "BP_New", "bp_class": "Actor"}})");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  // ojson keeps keys in their parsed order, so the answered key order can be compared.
  const ojson bp = ojson::parse(outcome.body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : bp.items()) keys.push_back(key);
  EXPECT_EQ(keys, (Names{"id", "project_id", "name", "bp_class", "ue_path", "archived", "completed",
                         "group_id", "notes", "asset_type", "function_count", "created_at",
                         "updated_at"}));
  EXPECT_EQ(bp["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(bp["bp_class"], "Actor");
  EXPECT_TRUE(bp["ue_path"].is_null());
  EXPECT_TRUE(bp["group_id"].is_null());
  EXPECT_EQ(bp["archived"], false);
  EXPECT_EQ(bp["function_count"], 0);
  EXPECT_EQ(bp["created_at"], bp["updated_at"]);
  EXPECT_EQ(list()[2], json(bp));  // stored as answered; after BP_A and BP_B by name
}

TEST_F(Blueprints, CreateFailures) {
  // A duplicate name, an unknown project and an array input are each refused. The names list shows
  // nothing was added.
  EXPECT_EQ(f.error("create_blueprint", R"({"input": {"project_id": "p1", "name": "BP_A"}})"),
            "UNIQUE constraint failed: blueprints.project_id, blueprints.name");
  EXPECT_EQ(f.error("create_blueprint", R"({"input": {"project_id": "nope", "name": "X"}})"),
            "Project not found: Query returned no rows");
  EXPECT_EQ(f.error("create_blueprint", R"({"input": ["p1", "X"]})"),
            "invalid args `input` for command `create_blueprint`: invalid length 2, expected "
            "struct CreateBlueprintInput with 4 elements");
  EXPECT_EQ(names(), (Names{"BP_A", "BP_B"}));
}

// A new Blueprint joins the first group, by position, whose rule starts its name.
TEST_F(Blueprints, CreateJoinsTheFirstMatchingGroup) {
  struct Group {
    const char* rule;  // nullptr: no rule
    int position;
  };
  struct Case {
    const char* what;
    std::vector<Group> groups;  // named g0, g1, ... in this order
    std::string name;
    const char* expected;  // nullptr: no group
  };
  // The match is a prefix test in which ASCII letters match in either case, and "_", "%" and "\"
  // are literal characters. An empty rule matches every name, while a null rule matches none.
  // Non-ASCII letters are matched on the name upper-cased in full ("ß" becomes "SS"), with the
  // rule taken as given. So "É" matches "école" but "é" does not. The lowest position wins, not
  // the order of insertion.
  const std::vector<Case> cases = {
      {"the first by position", {{"BP_", 0}, {"BP_Player", 1}}, "BP_PlayerController", "g0"},
      {"positions swapped", {{"BP_", 1}, {"BP_Player", 0}}, "BP_PlayerController", "g1"},
      {"ASCII case ignored", {{"bp_", 0}}, "Bp_Door", "g0"},
      {"underscore is literal", {{"BP_", 0}}, "BPXDoor", nullptr},
      {"percent is literal", {{"50%", 0}}, "500", nullptr},
      {"percent matches itself", {{"50%", 0}}, "50%Off", "g0"},
      {"backslash is literal", {{"a\\b", 0}}, "A\\BC", "g0"},
      {"empty rule matches all", {{nullptr, 0}, {"", 1}}, "Anything", "g1"},
      {"no rule, no group", {{nullptr, 0}}, "Anything", nullptr},
      {"not a prefix", {{"BP_", 0}}, "MyBP_Door", nullptr},
      {"name upper-cased in full", {{"STRASSE", 0}}, "straße_1", "g0"},
      {"upper-case rule letter", {{"É", 0}}, "école", "g0"},
      {"lower-case rule letter", {{"é", 0}}, "école", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::CommandFixture fresh;
    fresh.db().exec("INSERT INTO projects (id, name, directory) VALUES ('p', 'P', 'P')");
    for (std::size_t i = 0; i < c.groups.size(); ++i) {
      // Each group's id and name are both "gN". A null rule is stored as SQL NULL.
      fresh.db().run(
          "INSERT INTO bp_groups (id, project_id, name, prefix_rule, order_index) VALUES "
          "(?1, 'p', ?1, ?2, ?3)",
          "g" + std::to_string(i),
          c.groups[i].rule ? std::optional<std::string>(c.groups[i].rule) : std::nullopt,
          c.groups[i].position);
    }
    const json bp = fresh.ok("create_blueprint",
                             json{{"input", {{"project_id", "p"}, {"name", c.name}}}}.dump());
    EXPECT_EQ(bp["group_id"], c.expected ? json(c.expected) : json(nullptr));
    // The group stored with the Blueprint is the one the create answered.
    EXPECT_EQ(fresh.ok("list_blueprints", R"({"projectId": "p"})")[0]["group_id"], bp["group_id"]);
  }
}

TEST_F(Blueprints, StampsAndFlags) {
  // Setting completed twice is accepted. Neither the completed nor the archived flag changes
  // updated_at, which stays 0.
  EXPECT_EQ(f.ok("set_blueprint_completed", R"({"id": "b1", "completed": true})"), nullptr);
  EXPECT_EQ(f.ok("set_blueprint_completed", R"({"id": "b1", "completed": true})"), nullptr);
  EXPECT_EQ(f.ok("set_blueprint_archived", R"({"id": "b1", "archived": true})"), nullptr);
  EXPECT_EQ(updated_at("b1"), 0);
  // Index 1 is b1 (BP_B) and index 0 is b2 (BP_A), in name order.
  EXPECT_EQ(list()[1]["completed"], true);
  EXPECT_EQ(list()[1]["archived"], true);
  EXPECT_EQ(f.ok("set_blueprint_archived", R"({"id": "b1", "archived": false})"), nullptr);
  EXPECT_EQ(list()[1]["archived"], false);

  // An integer is refused where a boolean is expected, and b2's completed flag stays false.
  EXPECT_EQ(f.error("set_blueprint_completed", R"({"id": "b2", "completed": 1})"),
            "invalid args `completed` for command `set_blueprint_completed`: invalid type: "
            "integer `1`, expected a boolean");
  EXPECT_EQ(list()[0]["completed"], false);

  EXPECT_EQ(f.ok("rename_blueprint", R"({"id": "b1", "name": "BP_C"})"), nullptr);
  // Renaming and setting notes do stamp updated_at.
  EXPECT_GT(updated_at("b1"), 0);
  EXPECT_EQ(f.ok("update_blueprint_notes", R"({"id": "b2", "notes": "todo"})"), nullptr);
  EXPECT_GT(updated_at("b2"), 0);
  EXPECT_EQ(list()[0]["notes"], "todo");

  // A rename to a name already taken in the project is refused, leaving BP_A and BP_C.
  EXPECT_EQ(f.error("rename_blueprint", R"({"id": "b1", "name": "BP_A"})"),
            "UNIQUE constraint failed: blueprints.project_id, blueprints.name");
  EXPECT_EQ(names(), (Names{"BP_A", "BP_C"}));
}

TEST_F(Blueprints, UnknownIdsChangeNothing) {
  // Unknown ids and an empty reorder list answer null without error, and the names stay as seeded.
  for (const auto& [command, args] : std::vector<std::pair<const char*, const char*>>{
           {"reorder_blueprints", R"({"ids": ["x"]})"},
           {"reorder_blueprints", R"({"ids": []})"},
           {"delete_blueprint", R"({"id": "x"})"},
       }) {
    EXPECT_EQ(f.ok(command, args), nullptr) << command;
  }
  EXPECT_EQ(names(), (Names{"BP_A", "BP_B"}));
}

TEST_F(Blueprints, ReorderSetsPositionsAndNewOnesComeFirstByName) {
  // b4 is in project p2, so reordering and listing p1 do not show it.
  f.db().exec(
      "INSERT INTO blueprints (id, project_id, name) VALUES ('b3', 'p1', 'BP_C'), "
      "('b4', 'p2', 'Other')");
  EXPECT_EQ(f.ok("reorder_blueprints", R"({"ids": ["b3", "b2", "b1"]})"), nullptr);
  EXPECT_EQ(names(), (Names{"BP_C", "BP_A", "BP_B"}));

  create({{"project_id", "p1"}, {"name", "BP_D"}});
  create({{"project_id", "p1"}, {"name", "AA"}});
  // AA and BP_D come before the reordered BP_A and BP_B, with BP_C placed between them by name.
  // This fits reordered positions that start at the value a new Blueprint gets, with ties falling
  // to name order.
  EXPECT_EQ(names(), (Names{"AA", "BP_C", "BP_D", "BP_A", "BP_B"}));
}

TEST_F(Blueprints, DeleteTakesItsFunctionsAndClearsLinks) {
  f.db().exec(
      "INSERT INTO nodes (id, function_id, node_type, display_name) VALUES ('n1', 'f1', 'F', 'x');"
      "INSERT INTO cards (id, project_id, title, blueprint_id, function_id) VALUES "
      "('c1', 'p1', 'T', 'b1', 'f1');");
  // Deleting b1 removes both its functions, the archived one included, and their nodes. The card
  // is kept, with its blueprint_id and function_id set to NULL.
  EXPECT_EQ(f.ok("delete_blueprint", R"({"id": "b1"})"), nullptr);
  EXPECT_EQ(names(), (Names{"BP_A"}));
  EXPECT_EQ(f.db().one("SELECT COUNT(*) FROM functions").integer(0), 0);
  EXPECT_EQ(f.db().one("SELECT COUNT(*) FROM nodes").integer(0), 0);
  const Statement card = f.db().one("SELECT blueprint_id, function_id FROM cards");
  EXPECT_TRUE(card.is_null(0));
  EXPECT_TRUE(card.is_null(1));
}

TEST_F(Blueprints, WidgetTreeIsHandedOverUnparsed) {
  // The stored text is not JSON, yet it is answered as it is. A NULL tree is answered as null, and
  // an unknown id is an error.
  f.db().exec("UPDATE blueprints SET widget_tree = 'not {json' WHERE id = 'b2'");
  const Outcome null_tree = f.invoke("get_blueprint_widget_tree", R"({"blueprintId": "b1"})");
  EXPECT_EQ(null_tree.body, R"({"widget_tree":null})");
  EXPECT_EQ(f.ok("get_blueprint_widget_tree", R"({"blueprintId": "b2"})"),
            json({{"widget_tree", "not {json"}}));
  EXPECT_EQ(f.error("get_blueprint_widget_tree", R"({"blueprintId": "x"})"),
            "Blueprint not found: Query returned no rows");
}

TEST_F(Blueprints, DataTableIsParsed) {
  // Brackets nested 200 deep, which the reader refuses with "recursion limit exceeded".
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Case {
    std::optional<std::string> stored;
    bool ok;
    std::string answer;  // the result's text, or the error text
  };
  // NULL gives empty columns and rows, and any JSON value such as 5 is answered as is. Object keys
  // come back sorted ("a" before "z"), while array order and 2.0 are kept. Bad text is answered
  // with the parser's message, including its line and column.
  const std::vector<Case> cases = {
      {std::nullopt, true, R"({"columns":[],"rows":[]})"},
      {"5", true, "5"},
      {R"({"rows": [{"z": 1, "a": 2.0}], "columns": ["b", "a"]})", true,
       R"({"columns":["b","a"],"rows":[{"a":2.0,"z":1}]})"},
      {"{\n  broken", false,
       "syntax error while parsing object key - invalid literal; last read: '{<U+000A>  b'; "
       "expected string literal at line 2 column 3"},
      {"", false,
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal at line 1 column 0"},
      {deep, false, "recursion limit exceeded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("NULL"));
    f.db().run("UPDATE blueprints SET data_table = ?1 WHERE id = 'b1'", c.stored);
    const Outcome outcome = f.invoke("get_blueprint_data_table", R"({"blueprintId": "b1"})");
    EXPECT_EQ(outcome.ok, c.ok);
    EXPECT_EQ(outcome.body, c.answer);
  }
  EXPECT_EQ(f.error("get_blueprint_data_table", R"({"blueprintId": "x"})"),
            "Blueprint not found: Query returned no rows");
}

// Calls and casts between the live Blueprints of a project.
TEST(BlueprintDependencies, CallsAndCasts) {
  // The name doubles as the Blueprint id, "id-<name>".
  struct Bp {
    std::string name;  // also its id, as "id-<name>"
    std::vector<std::string> functions;
    bool archived = false;
  };
  // A node of type "F" in the caller's graph, unless the type says otherwise.
  struct Node {
    std::string caller;  // a Blueprint name
    std::string display_name;
    std::string type = "F";
  };
  using Entry = std::array<std::string, 3>;
  struct Case {
    const char* what;
    std::vector<Bp> bps;
    std::vector<Node> nodes;
    std::vector<Entry> expected;
  };
  // A type "F" node named "Cast To X" records a cast when X is another live Blueprint of the
  // project. If no Blueprint X exists, nothing is recorded, even when a function has that name.
  // Any other name records a call when exactly one other live Blueprint owns that function, so the
  // caller's own function is ignored. Names are case-sensitive, an archived caller or target drops
  // the entry, and repeats count once. Entries are sorted by caller id, then target name, then
  // function name.
  const std::vector<Case> cases = {
      {"cast", {{"A", {}}, {"B", {}}}, {{"A", "Cast To B"}}, {{"id-A", "B", "Cast To B"}}},
      {"cast to an archived one", {{"A", {}}, {"B", {}, true}}, {{"A", "Cast To B"}}, {}},
      {"cast to itself", {{"A", {}}}, {{"A", "Cast To A"}}, {}},
      {"cast to no Blueprint", {{"A", {}}, {"B", {"Cast To C"}}}, {{"A", "Cast To C"}}, {}},
      {"call", {{"A", {}}, {"B", {"Jump"}}}, {{"A", "Jump"}}, {{"id-A", "B", "Jump"}}},
      {"own function not counted",
       {{"A", {"Jump"}}, {"B", {"Jump"}}},
       {{"A", "Jump"}},
       {{"id-A", "B", "Jump"}}},
      {"only its own function", {{"A", {"Jump"}}}, {{"A", "Jump"}}, {}},
      {"ambiguous call", {{"A", {}}, {"B", {"Jump"}}, {"C", {"Jump"}}}, {{"A", "Jump"}}, {}},
      {"owner archived", {{"A", {}}, {"B", {"Jump"}, true}}, {{"A", "Jump"}}, {}},
      {"caller archived", {{"A", {}, true}, {"B", {"Jump"}}}, {{"A", "Jump"}}, {}},
      {"repeats stand once",
       {{"A", {}}, {"B", {"Jump"}}},
       {{"A", "Jump"}, {"A", "Jump"}, {"A", "Jump"}, {"A", "Jump"}, {"A", "Jump"}},
       {{"id-A", "B", "Jump"}}},
      {"cast without a target falls to calls",
       {{"A", {}}, {"B", {"Cast To"}}},
       {{"A", "Cast To"}},
       {{"id-A", "B", "Cast To"}}},
      {"case-sensitive names",
       {{"A", {}}, {"B", {"jump"}}},
       {{"A", "Jump"}, {"A", "cast To B"}},
       {}},
      {"other node types",
       {{"A", {}}, {"B", {"Jump"}}},
       {{"A", "Jump", "Mc"}, {"A", "Cast To B", "Cast"}},
       {}},
      {"sorted by caller, target, name",
       {{"B", {"Go", "Run"}}, {"A", {"Stop"}}, {"C", {}}},
       {{"B", "Stop"},
        {"A", "Run"},
        {"C", "Stop"},
        {"A", "Go"},
        {"A", "Cast To C"},
        {"C", "Cast To A"}},
       {{"id-A", "B", "Go"},
        {"id-A", "B", "Run"},
        {"id-A", "C", "Cast To C"},
        {"id-B", "A", "Stop"},
        {"id-C", "A", "Cast To A"},
        {"id-C", "A", "Stop"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::CommandFixture f;
    f.db().exec(
        "INSERT INTO projects (id, name, directory) VALUES ('p', 'P', 'P'), ('q', 'Q', 'Q')");
    for (const auto& bp : c.bps) {
      // Each Blueprint's EventGraph function takes the Blueprint's own id, so a node whose
      // function_id is "id-<caller>" sits in that Blueprint's graph.
      const std::string id = "id-" + bp.name;
      f.db().run("INSERT INTO blueprints (id, project_id, name, archived) VALUES (?1, 'p', ?2, ?3)",
                 id, bp.name, bp.archived);
      // Every Blueprint's nodes sit in a graph of its own.
      f.db().run("INSERT INTO functions (id, blueprint_id, name) VALUES (?1, ?1, 'EventGraph')",
                 id);
      for (const auto& name : bp.functions) {
        f.db().run("INSERT INTO functions (id, blueprint_id, name) VALUES (?1, ?2, ?3)",
                   id + "/" + name, id, name);
      }
    }
    int n = 0;
    for (const auto& node : c.nodes) {
      f.db().run(
          "INSERT INTO nodes (id, function_id, node_type, display_name) VALUES (?1, ?2, ?3, ?4)",
          "n" + std::to_string(++n), "id-" + node.caller, node.type, node.display_name);
    }
    // ojson keeps the key order, so the expected text can be compared with the body exactly.
    ojson expected = ojson::array();
    for (const auto& [from, to, name] : c.expected) {
      expected.push_back({{"from_bp_id", from}, {"to_bp_name", to}, {"fn_name", name}});
    }
    const Outcome outcome = f.invoke("get_blueprint_dependencies", R"({"projectId": "p"})");
    ASSERT_TRUE(outcome.ok) << outcome.body;
    EXPECT_EQ(outcome.body, expected.dump());
    // Project q has no Blueprints, so its answer is empty. Entries come only from the project
    // asked for.
    EXPECT_EQ(f.ok("get_blueprint_dependencies", R"({"projectId": "q"})"), json::array());
  }
}

}  // namespace
}  // namespace wv
