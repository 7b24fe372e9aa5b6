/*
 * Tests for the group commands: create, update, delete, assign, reorder and list. The fixture
 * seeds projects p1 and p2, a group 'gates' that holds BP_Gate, and ungrouped Blueprints whose
 * names probe how a prefix rule matches. Helpers create a group, read a group's member names
 * straight from the blueprints table, and look a group up in the list_groups answer. Most tests
 * check the table state after each command, not only the command's answer.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/fixture.h"

namespace wv {
namespace {

using NameSet = std::set<std::string>;

// Project p1 with ungrouped Blueprints whose names probe the prefix rules, and BP_Gate already
// in a group of its own.
class Groups : public ::testing::Test {
 protected:
  // BP_Other in p2 also starts with BP_, so a rule that reached across projects would move it.
  // BP_Gate already has a group, so a rule must pass over it.
  void SetUp() override {
    f.db().exec(
        "INSERT INTO projects (id, name, directory) VALUES ('p1', 'P1', 'P1'), ('p2', 'P2', 'P2');"
        "INSERT INTO bp_groups (id, project_id, name, order_index) VALUES ('gates', 'p1', 'Gates', "
        "0);"
        "INSERT INTO blueprints (id, project_id, name) VALUES ('door', 'p1', 'BP_Door'), "
        "('door2', 'p1', 'bp_door'), ('xdoor', 'p1', 'BPXDoor'), ('mydoor', 'p1', 'MyBP_Door'), "
        "('off', 'p1', '50%Off'), ('500', 'p1', '500'), ('eacute', 'p1', 'École'), "
        "('elower', 'p1', 'école'), ('street', 'p1', 'Straße'), ('upper', 'p1', 'STRASSE_1'), "
        "('other', 'p2', 'BP_Other');"
        "INSERT INTO blueprints (id, project_id, name, group_id) VALUES ('gate', 'p1', 'BP_Gate', "
        "'gates');");
  }

  // Wraps the fields in {"input": ...}, the shape create_group takes.
  json create(const json& input) { return f.ok("create_group", json{{"input", input}}.dump()); }

  // Reads the table directly. An empty set means the group has no members or does not exist.
  NameSet members(const std::string& group) {
    NameSet out;
    Statement stmt = f.db().prepare("SELECT name FROM blueprints WHERE group_id = ?1");
    stmt.bind(group);
    while (stmt.step()) out.insert(stmt.text(0));
    return out;
  }

  // Returns a null json when list_groups has no group of that id, so field checks on the result
  // fail visibly.
  json group(const std::string& id) {
    for (const auto& g : f.ok("list_groups", R"({"projectId": "p1"})")) {
      if (g["id"] == id) return g;
    }
    return nullptr;
  }

  test::CommandFixture f;
};

// The answer is parsed into ojson to keep its key order, so the test also fixes the order of the
// keys.
TEST_F(Groups, CreateAnswersTheRuleAsTyped) {
  const Outcome outcome = f.invoke(
      "create_group",
      R"({"input": {"project_id": "p1", "name": "Doors", "prefix_rule": "bp_", "color": "#f00"}})");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  const ojson created = ojson::parse(outcome.body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : created.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "project_id", "name", "prefix_rule", "color",
                                            "order_index", "created_at"}));
  EXPECT_EQ(created["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(created["prefix_rule"], "bp_");
  // The answer is 1 because 'gates' already holds position 0 in p1.
  EXPECT_EQ(created["order_index"], 1);
  // list_groups answers the same fields and values as create_group did.
  EXPECT_EQ(group(created["id"]), json(created));
}

// Creating a group with a rule takes in the project's ungrouped Blueprints that it starts.
TEST_F(Groups, CreateGathersUngroupedBlueprints) {
  // All of p1's Blueprints except BP_Gate, which starts in 'gates'.
  const NameSet ungrouped = {"BP_Door", "bp_door", "BPXDoor", "MyBP_Door", "50%Off",
                             "500",     "École",   "école",   "Straße",    "STRASSE_1"};
  struct Case {
    const char* what;
    std::optional<json> rule;  // nullopt: the key is left out
    NameSet moved;
  };
  // "bp_" takes BP_Door and bp_door but not BPXDoor, so "_" is not a wildcard. MyBP_Door does not
  // start with it. "50%" takes 50%Off but not 500. "straße" upper-cases to STRASSE and so matches
  // STRASSE_1 but not Straße. "é" becomes É and matches École, while école keeps its lower-case é.
  const std::vector<Case> cases = {
      {"ASCII case ignored, underscore literal", "bp_", {"BP_Door", "bp_door"}},
      {"percent literal", "50%", {"50%Off"}},
      {"empty rule takes all", "", ungrouped},
      {"null rule takes none", nullptr, {}},
      {"absent rule takes none", std::nullopt, {}},
      // The rule is upper-cased in full, the names only in ASCII.
      {"rule upper-cased in full", "straße", {"STRASSE_1"}},
      {"non-ASCII letter only in upper case", "é", {"École"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case first ungroups everything but BP_Gate and drops every group but 'gates', so no
    // case sees an earlier case's group.
    f.db().exec("UPDATE blueprints SET group_id = NULL WHERE id <> 'gate'");
    f.db().exec("DELETE FROM bp_groups WHERE id <> 'gates'");
    json input = {{"project_id", "p1"}, {"name", "G"}};
    if (c.rule) input["prefix_rule"] = *c.rule;
    const std::string id = create(input)["id"];
    EXPECT_EQ(members(id), c.moved);
    EXPECT_EQ(members("gates"), NameSet{"BP_Gate"});
  }
}

// A new group goes one past the highest position in its project, not at the count. With A0, B1, C2
// and B deleted, D still gets 3. Project p2 numbers its groups on its own, from 0.
TEST_F(Groups, PositionsGoToTheEnd) {
  f.db().exec("DELETE FROM bp_groups");
  EXPECT_EQ(create({{"project_id", "p1"}, {"name", "A"}})["order_index"], 0);
  const std::string b = create({{"project_id", "p1"}, {"name", "B"}})["id"];
  create({{"project_id", "p1"}, {"name", "C"}});
  EXPECT_EQ(f.ok("delete_group", json{{"id", b}}.dump()), nullptr);
  EXPECT_EQ(create({{"project_id", "p1"}, {"name", "D"}})["order_index"], 3);
  EXPECT_EQ(create({{"project_id", "p2"}, {"name", "A"}})["order_index"], 0);
}

// The empty rule would take every Blueprint. The counts show the failed create added no group and
// moved nothing.
TEST_F(Groups, NamesAreUniquePerProject) {
  EXPECT_EQ(f.error("create_group",
                    R"({"input": {"project_id": "p1", "name": "Gates", "prefix_rule": ""}})"),
            "UNIQUE constraint failed: bp_groups.project_id, bp_groups.name");
  EXPECT_EQ(f.db().one("SELECT COUNT(*) FROM bp_groups").integer(0), 1);
  EXPECT_EQ(f.db().one("SELECT COUNT(*) FROM blueprints WHERE group_id IS NOT NULL").integer(0), 1);
  // The same name is free in another project.
  EXPECT_EQ(create({{"project_id", "p2"}, {"name", "Gates"}})["name"], "Gates");
  EXPECT_EQ(f.error("create_group", R"({"input": {"project_id": "nope", "name": "X"}})"),
            "Project not found: Query returned no rows");
}

// Cases run in order, and each one starts from the state the previous one left. A null prefix_rule
// leaves the rule as it was; only fields present with a value are written.
TEST_F(Groups, UpdateWritesOnlyPresentFields) {
  f.db().exec("UPDATE bp_groups SET prefix_rule = 'BP_', color = 'red' WHERE id = 'gates'");
  struct Case {
    const char* input;
    const char* name;
    const char* rule;
    const char* color;
  };
  const std::vector<Case> cases = {
      {R"({"id": "gates", "name": "Portals"})", "Portals", "BP_", "red"},
      {R"({"id": "gates", "prefix_rule": null, "color": "blue"})", "Portals", "BP_", "blue"},
      {R"({"id": "gates", "prefix_rule": "bp_d"})", "Portals", "bp_d", "blue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(f.ok("update_group", wv::format(R"({{"input": {}}})", c.input)), nullptr);
    const json g = group("gates");
    EXPECT_EQ(g["name"], c.name);
    EXPECT_EQ(g["prefix_rule"], c.rule);
    EXPECT_EQ(g["color"], c.color);
  }
  // A new rule regroups nothing.
  EXPECT_EQ(members("gates"), NameSet{"BP_Gate"});

  // 'Taken' now exists in p1, so renaming 'gates' to it must clash.
  f.db().exec("INSERT INTO bp_groups (id, project_id, name) VALUES ('g2', 'p1', 'Taken')");
  EXPECT_EQ(f.error("update_group", R"({"input": {"id": "gates", "name": "Taken", "color": "x"}})"),
            "UNIQUE constraint failed: bp_groups.project_id, bp_groups.name");
  // The failed update wrote none of its fields, so color stays "blue" although "x" came with the
  // clashing name.
  EXPECT_EQ(group("gates")["color"], "blue");
}

TEST_F(Groups, DeleteUngroupsItsBlueprints) {
  // Deleting the same id a second time also succeeds.
  EXPECT_EQ(f.ok("delete_group", R"({"id": "gates"})"), nullptr);
  EXPECT_EQ(f.ok("delete_group", R"({"id": "gates"})"), nullptr);
  EXPECT_EQ(f.ok("list_groups", R"({"projectId": "p1"})"), json::array());
  // BP_Gate is ungrouped, not deleted.
  EXPECT_TRUE(f.db().one("SELECT group_id FROM blueprints WHERE id = 'gate'").is_null(0));
}

// Cases run in order. door joins 'gates', a null groupId takes it out again, and an absent groupId
// ungroups BP_Gate, which leaves 'gates' empty.
TEST_F(Groups, Assign) {
  struct Case {
    const char* args;
    const char* group;  // nullptr: none
  };
  const std::vector<Case> cases = {
      {R"({"blueprintId": "door", "groupId": "gates"})", "gates"},
      {R"({"blueprintId": "door", "groupId": null})", nullptr},
      {R"({"blueprintId": "gate"})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(f.ok("assign_blueprint_group", c.args), nullptr);
  }
  EXPECT_EQ(members("gates"), NameSet{});

  // A mistyped groupId fails at argument reading. An unknown one fails at the group lookup.
  EXPECT_EQ(f.error("assign_blueprint_group", R"({"blueprintId": "door", "groupId": 5})"),
            "invalid args `groupId` for command `assign_blueprint_group`: invalid type: integer "
            "`5`, expected a string");
  EXPECT_EQ(f.error("assign_blueprint_group", R"({"blueprintId": "door", "groupId": "nope"})"),
            "Group not found: Query returned no rows");
}

// Three p1 groups share position 5 and D has 0. The p2 group must not appear in p1's list.
TEST_F(Groups, ReorderAndList) {
  f.db().exec(
      "DELETE FROM bp_groups;"
      "INSERT INTO bp_groups (id, project_id, name, order_index) VALUES ('a', 'p1', 'A', 5), "
      "('b', 'p1', 'B', 5), ('c', 'p1', 'C', 5), ('d', 'p1', 'D', 0), ('o', 'p2', 'O', 0)");
  const auto names = [&] {
    std::vector<std::string> out;
    for (const auto& g : f.ok("list_groups", R"({"projectId": "p1"})")) out.push_back(g["name"]);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"D", "A", "B", "C"}));
  // Each id gets its index in the list: c 0, a 2, b 3. "nope" matches no row but still uses index
  // 1. d keeps its 0, and C is listed before D.
  EXPECT_EQ(f.ok("reorder_groups", R"({"ids": ["c", "nope", "a", "b"]})"), nullptr);
  EXPECT_EQ(group("c")["order_index"], 0);
  EXPECT_EQ(group("a")["order_index"], 2);
  EXPECT_EQ(group("b")["order_index"], 3);
  EXPECT_EQ(names(), (std::vector<std::string>{"C", "D", "A", "B"}));
}

}  // namespace
}  // namespace wv
