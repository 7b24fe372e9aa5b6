/*
 * Tests the design commands for designs, their components and their steps against a database
 * seeded by plain SQL with project p1, two Blueprints each owning one function, and an empty
 * design d1. Helpers create steps and components in d1 through commands, then read order_index
 * values and row counts with SQL, so tests check both the answers and the stored state. Update
 * tests apply a series of partial inputs to one record and compare each answer with the record
 * built up so far. Tests of key order parse answers with ojson so that keys stay in the order they
 * were sent.
 */
#include <gtest/gtest.h>

#include <span>

#include "support/fixture.h"
#include "support/snapshot.h"
#include "support/updates.h"

namespace wv {
namespace {

// One project with two Blueprints, one function each, and one empty design "d1".
class Designs : public ::testing::Test {
 protected:
  // The seed ties function f1 to BP_One and f2 to BP_Two; the link and delete tests rely on this
  // pairing.
  void SetUp() override {
    f.db().exec(
        "INSERT INTO projects (id, name, directory) VALUES ('p1', 'P1', 'P1');"
        "INSERT INTO blueprints (id, project_id, name) VALUES ('b1', 'p1', 'BP_One'), ('b2', "
        "'p1', 'BP_Two');"
        "INSERT INTO functions (id, blueprint_id, name) VALUES ('f1', 'b1', 'Fire'), ('f2', "
        "'b2', 'Jump');"
        "INSERT INTO designs (id, project_id, title) VALUES ('d1', 'p1', 'Design');");
  }

  json command(std::string_view name, const json& args) { return f.ok(name, args.dump()); }

  // A null parent makes a top-level step; the new step's id is returned so that children can hang
  // under it.
  std::string step(const std::string& title, const json& parent = nullptr) {
    return command(
        "create_design_step",
        {{"input", {{"design_id", "d1"}, {"parent_id", parent}, {"title", title}}}})["id"];
  }

  std::string component(const std::string& kind, const std::string& name) {
    return command("create_design_component",
                   {{"input", {{"design_id", "d1"}, {"kind", kind}, {"name", name}}}})["id"];
  }

  // The table name is formatted into the SQL and the id is bound as ?1; integer(0) reads the
  // single selected column.
  std::int64_t position(std::string_view table, const std::string& id) {
    return f.db().one(wv::format("SELECT order_index FROM {} WHERE id = ?1", table), id).integer(0);
  }

  std::int64_t rows(std::string_view table) {
    return f.db().one(wv::format("SELECT COUNT(*) FROM {}", table)).integer(0);
  }

  // The keys of a command's answer as sent, in their order.
  std::vector<std::string> answer_keys(std::string_view name, const json& args,
                                       std::string_view inner = "") {
    // A failed command is reported as a test failure but still parsed, so its error body shows up
    // in the output.
    const Outcome outcome = f.invoke(name, args.dump());
    EXPECT_TRUE(outcome.ok) << outcome.body;
    ojson value = ojson::parse(outcome.body);
    if (!inner.empty()) value = value[std::string(inner)];
    // A list answer is checked through its first element, so the list must not be empty; this is
    // why the key-order test creates a step and a component first.
    if (value.is_array()) value = value.at(0);
    std::vector<std::string> keys;
    for (const auto& [key, item] : value.items()) keys.push_back(key);
    return keys;
  }

  // An update's input and the fields it changes.
  struct UpdateCase {
    const char* input;
    json expected;
  };

  // Applies the updates in turn to the stored record; each answer is the record so far.
  void expect_updates(std::string_view name, json current, std::span<const UpdateCase> cases) {
    const std::string id = current["id"];
    for (const auto& c : cases) {
      current.update(c.expected);
      EXPECT_EQ(f.ok(name, wv::format(R"({{"id": "{}", "input": {}}})", id, c.input)), current)
          << c.input;
    }
  }

  test::CommandFixture f;
};

TEST_F(Designs, RecordsKeepTheirFieldOrder) {
  step("s");
  component("macro", "m");
  const json full = json{{"id", "d1"}};
  // Only the top-level order is checked here: design, then components, then steps.
  EXPECT_EQ(answer_keys("get_design_full", full),
            (std::vector<std::string>{"design", "components", "steps"}));
  EXPECT_EQ(
      answer_keys("get_design_full", full, "design"),
      (std::vector<std::string>{"id", "project_id", "title", "overview", "notes", "created_at",
                                "updated_at", "step_count", "completed_count"}));
  EXPECT_EQ(
      answer_keys("get_design_full", full, "components"),
      (std::vector<std::string>{"id", "design_id", "kind", "name", "type_info", "default_val",
                                "description", "blueprint_id", "function_id", "order_index"}));
  EXPECT_EQ(answer_keys("get_design_full", full, "steps"),
            (std::vector<std::string>{"id", "design_id", "parent_id", "title", "pseudocode",
                                      "instructions", "blueprint_id", "function_id", "completed",
                                      "order_index"}));
}

TEST_F(Designs, CreateAnswersTheStoredDesign) {
  // An empty title is accepted and the unknown key "x" is ignored; overview and notes that are
  // left out are stored as null.
  const json design =
      command("create_design", {{"input", {{"project_id", "p1"}, {"title", ""}, {"x", 1}}}});
  EXPECT_EQ(design["title"], "");
  EXPECT_TRUE(design["overview"].is_null());
  EXPECT_TRUE(design["notes"].is_null());
  EXPECT_EQ(design["step_count"], 0);
  EXPECT_EQ(design["completed_count"], 0);
  EXPECT_EQ(design["created_at"], design["updated_at"]);

  const json full = command(
      "create_design",
      {{"input", {{"project_id", "p1"}, {"title", "T"}, {"overview", "O"}, {"notes", nullptr}}}});
  EXPECT_EQ(full["overview"], "O");
  EXPECT_TRUE(full["notes"].is_null());

  EXPECT_EQ(f.error("create_design", R"({"input": {"project_id": "nope", "title": "T"}})"),
            "Project not found: Query returned no rows");
  EXPECT_EQ(f.error("create_design", R"({"input": {"project_id": "p1"}})"),
            "invalid args `input` for command `create_design`: missing field `title`");
  // d1 plus the two created designs make 3, so neither refused create wrote a row.
  EXPECT_EQ(rows("designs"), 3);
}

// The list answer counts every step of the design, sub-steps included: five steps, of which b is
// completed. The update and full answers report both counts as 0 whatever the steps are.
TEST_F(Designs, OnlyTheListCountsSteps) {
  // Two top-level steps, one with three sub-steps of which one is completed.
  const std::string top = step("top");
  step("other");
  step("a", top);
  const std::string b = step("b", top);
  step("c", top);
  command("update_design_step", {{"id", b}, {"input", {{"completed", true}}}});

  const json list = command("list_designs", {{"projectId", "p1"}});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["step_count"], 5);
  EXPECT_EQ(list[0]["completed_count"], 1);

  const json updated = command("update_design", {{"id", "d1"}, {"input", {{"title", "New"}}}});
  EXPECT_EQ(updated["step_count"], 0);
  EXPECT_EQ(updated["completed_count"], 0);
  const json full = command("get_design_full", {{"id", "d1"}});
  EXPECT_EQ(full["design"]["step_count"], 0);
  EXPECT_EQ(full["design"]["title"], "New");

  EXPECT_EQ(command("list_designs", {{"projectId", "nope"}}), json::array());
}

TEST_F(Designs, ListsOldestDesignFirst) {
  // Only created_at differs between the designs, so d0 at 100 listing before d1 at 300 shows the
  // list is ordered by creation time, oldest first.
  f.db().exec(
      "UPDATE designs SET created_at = 300 WHERE id = 'd1';"
      "INSERT INTO designs (id, project_id, title, created_at) VALUES ('d0', 'p1', 'Old', 100);");
  const json list = command("list_designs", {{"projectId", "p1"}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], "d0");
  EXPECT_EQ(list[1]["id"], "d1");
}

TEST_F(Designs, UpdateWritesOnlyPresentValues) {
  // The changes are to the stored design.
  const test::StampedUpdate cases[] = {
      {"{}", json::object(), false},
      {R"({"overview": null, "notes": null, "title": null})", json::object(), false},
      {R"({"overview": ""})", {{"overview", ""}}, true},
      {R"({"title": "T2", "notes": "N2", "extra": true})",
       {{"title", "T2"}, {"notes", "N2"}},
       true},
  };
  for (const auto& c : cases) {
    // Every case starts from the same stored values, with updated_at at 0, so the cases do not
    // depend on one another.
    f.db().exec(
        "UPDATE designs SET title = 'T', overview = 'O', notes = 'N', updated_at = 0 WHERE id = "
        "'d1'");
    const json before = command("get_design_full", {{"id", "d1"}})["design"];
    test::expect_stamped_update(f, "update_design", before, c);
  }
  EXPECT_EQ(f.error("update_design", R"({"id": "nope", "input": {"title": "x"}})"),
            "Design not found: Query returned no rows");
}

// Components sort by kind name and then by position within the kind: custom_event, macro,
// variable, then v1 before v2.
TEST_F(Designs, FullDesignOrdersComponentsByKindAndStepsByPosition) {
  component("variable", "v1");
  component("macro", "m1");
  component("variable", "v2");
  component("custom_event", "e1");
  const std::string top = step("top");
  const std::string sub = step("sub", top);
  step("second");

  const json full = command("get_design_full", {{"id", "d1"}});
  std::vector<std::string> names;
  for (const auto& c : full["components"]) names.push_back(c["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"e1", "m1", "v1", "v2"}));

  // Sub-steps share the flat list; siblings of different parents interleave by position.
  std::vector<std::string> titles;
  for (const auto& s : full["steps"]) {
    titles.push_back(s["title"]);
    if (s["id"] == sub) {
      EXPECT_EQ(s["parent_id"], top);
    } else {
      EXPECT_TRUE(s["parent_id"].is_null());
    }
  }
  ASSERT_EQ(titles.size(), 3u);
  // top and sub both have order_index 1 and second has 2, so second must come last in the flat
  // list.
  EXPECT_EQ(titles[2], "second");

  EXPECT_EQ(f.error("get_design_full", R"({"id": "nope"})"),
            "Design not found: Query returned no rows");
}

TEST_F(Designs, DeleteTakesComponentsAndStepsAlong) {
  // The child step makes the cascade cover a sub-step as well as a top-level one.
  component("struct", "S");
  step("child", step("parent"));
  EXPECT_TRUE(command("delete_design", {{"id", "nope"}}).is_null());
  EXPECT_TRUE(command("delete_design", {{"id", "d1"}}).is_null());
  EXPECT_EQ(rows("designs"), 0);
  EXPECT_EQ(rows("design_components"), 0);
  EXPECT_EQ(rows("design_steps"), 0);
}

// A new component takes one more than the highest order_index of its kind in the design: v1 to v3
// get 1 to 3, and macros start again at 1.
TEST_F(Designs, ComponentsAreNumberedPerKind) {
  const std::string v1 = component("variable", "v1");
  component("variable", "v2");
  const std::string v3 = component("variable", "v3");
  EXPECT_EQ(position("design_components", v3), 3);
  EXPECT_EQ(position("design_components", component("macro", "m1")), 1);
  EXPECT_EQ(position("design_components", component("macro", "m2")), 2);

  // The highest number comes back after a delete; a lower gap stays.
  command("delete_design_component", {{"id", v3}});
  // After v3 is deleted the highest variable is 2, so v4 gets 3. Deleting v1 then leaves 2 and 3,
  // so v5 gets 4 and position 1 stays empty.
  EXPECT_EQ(position("design_components", component("variable", "v4")), 3);
  command("delete_design_component", {{"id", v1}});
  EXPECT_EQ(position("design_components", component("variable", "v5")), 4);

  // A position that cannot be read places the component first.
  f.db().exec("UPDATE design_components SET order_index = 'x' WHERE kind = 'macro'");
  EXPECT_EQ(position("design_components", component("macro", "m3")), 1);
}

TEST_F(Designs, ComponentCreateRefusals) {
  struct Case {
    json input;
    std::string error;
  };
  const Case cases[] = {
      {{{"design_id", "d1"}, {"kind", "function"}, {"name", "n"}}, "CHECK constraint failed"},
      {{{"design_id", "d1"}, {"kind", "Variable"}, {"name", "n"}}, "CHECK constraint failed"},
      {{{"design_id", "nope"}, {"kind", "variable"}, {"name", "n"}},
       "Design not found: Query returned no rows"},
      {{{"design_id", "d1"}, {"kind", "variable"}, {"name", "n"}, {"blueprint_id", "nope"}},
       "Blueprint not found: Query returned no rows"},
      {{{"design_id", "d1"}, {"kind", "variable"}, {"name", 5}},
       "invalid args `input` for command `create_design_component`: invalid type: integer `5`, "
       "expected a string"},
      {{{"design_id", "d1"}, {"kind", nullptr}, {"name", "n"}},
       "invalid args `input` for command `create_design_component`: invalid type: null, "
       "expected a string"},
  };
  for (const auto& c : cases) {
    const std::string error = f.error("create_design_component", json{{"input", c.input}}.dump());
    EXPECT_NE(error.find(c.error), std::string::npos) << c.input << " -> " << error;
  }
  EXPECT_EQ(rows("design_components"), 0);

  // A function link may be set without a Blueprint link, and the first enum gets position 1.
  const json made = command("create_design_component", {{"input",
                                                         {{"design_id", "d1"},
                                                          {"kind", "enum"},
                                                          {"name", "E"},
                                                          {"type_info", nullptr},
                                                          {"function_id", "f1"}}}});
  EXPECT_TRUE(made["type_info"].is_null());
  EXPECT_TRUE(made["default_val"].is_null());
  EXPECT_EQ(made["function_id"], "f1");
  EXPECT_EQ(made["order_index"], 1);
}

// For components, null in an update is treated as absent, so links and type_info cannot be cleared
// this way; an empty string is written as given.
TEST_F(Designs, ComponentUpdateReplacesButNeverClears) {
  const json stored = command("create_design_component", {{"input",
                                                           {{"design_id", "d1"},
                                                            {"kind", "variable"},
                                                            {"name", "N"},
                                                            {"type_info", "int"},
                                                            {"blueprint_id", "b1"},
                                                            {"function_id", "f1"}}}});
  const std::string id = stored["id"];
  const UpdateCase cases[] = {
      {"{}", json::object()},
      {R"({"blueprint_id": null, "function_id": null, "type_info": null})", json::object()},
      {R"({"name": "", "default_val": "0", "description": "d"})",
       {{"name", ""}, {"default_val", "0"}, {"description", "d"}}},
      {R"({"blueprint_id": "b2", "function_id": "f2"})",
       {{"blueprint_id", "b2"}, {"function_id", "f2"}}},
  };
  expect_updates("update_design_component", stored, cases);

  const std::string name =
      f.db().one("SELECT name FROM design_components WHERE id = ?1", id).text(0);
  EXPECT_EQ(
      f.error("update_design_component",
              json{{"id", id}, {"input", {{"name", "Changed"}, {"function_id", "nope"}}}}.dump()),
      "Function not found: Query returned no rows");
  // The name is unchanged after the refused update, so the function check fails before anything is
  // written.
  EXPECT_EQ(f.db().one("SELECT name FROM design_components WHERE id = ?1", id).text(0), name);
  EXPECT_EQ(f.error("update_design_component", R"({"id": "nope", "input": {}})"),
            "Component not found: Query returned no rows");
  EXPECT_TRUE(command("delete_design_component", {{"id", "nope"}}).is_null());

  // With f2's row removed directly, the stored link reads back as null even though the update
  // input is empty.
  f.db().exec("DELETE FROM functions WHERE id = 'f2'");
  EXPECT_TRUE(f.ok("update_design_component",
                   json{{"id", id}, {"input", json::object()}}.dump())["function_id"]
                  .is_null());
}

// Positions count among steps with the same parent: eight top-level steps get 1 to 8, and each
// parent's children start again at 1.
TEST_F(Designs, StepsAreNumberedAmongTheirSiblings) {
  std::vector<std::string> top;
  for (int i = 0; i < 8; ++i) top.push_back(step(wv::format("Section {}", i)));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(position("design_steps", top[i]), i + 1);

  EXPECT_EQ(position("design_steps", step("first", top[7])), 1);
  EXPECT_EQ(position("design_steps", step("second", top[7])), 2);
  EXPECT_EQ(position("design_steps", step("other parent", top[0])), 1);

  // Leaving out parent_id makes a top-level step that comes ninth after the eight sections and
  // starts uncompleted.
  const json made =
      command("create_design_step", {{"input", {{"design_id", "d1"}, {"title", "t"}}}});
  EXPECT_TRUE(made["parent_id"].is_null());
  EXPECT_EQ(made["completed"], false);
  EXPECT_EQ(made["order_index"], 9);

  // Every top-level position is now unreadable text, and the next top-level step still gets 1.
  f.db().exec("UPDATE design_steps SET order_index = 'x' WHERE parent_id IS NULL");
  EXPECT_EQ(position("design_steps", step("after damage")), 1);
}

TEST_F(Designs, StepCreateRefusals) {
  struct Case {
    json input;
    std::string error;
  };
  const Case cases[] = {
      {{{"design_id", "d1"}, {"parent_id", "nope"}, {"title", "t"}},
       "Step not found: Query returned no rows"},
      {{{"design_id", "nope"}, {"title", "t"}}, "Design not found: Query returned no rows"},
      {{{"design_id", "d1"}, {"title", "t"}, {"function_id", "nope"}},
       "Function not found: Query returned no rows"},
      {{{"design_id", "d1"}},
       "invalid args `input` for command `create_design_step`: missing field `title`"},
      {{{"design_id", "d1"}, {"title", "t"}, {"pseudocode", false}},
       "invalid args `input` for command `create_design_step`: invalid type: boolean `false`, "
       "expected a string"},
  };
  for (const auto& c : cases) {
    const std::string error = f.error("create_design_step", json{{"input", c.input}}.dump());
    EXPECT_NE(error.find(c.error), std::string::npos) << c.input << " -> " << error;
  }
  EXPECT_EQ(rows("design_steps"), 0);
}

// Deleting a step takes its subtree, so a step hangs only under a step of its own design.
TEST_F(Designs, AStepsParentIsAStepOfItsOwnDesign) {
  f.db().exec(
      "INSERT INTO projects (id, name, directory) VALUES ('p2', 'P2', 'P2');"
      "INSERT INTO designs (id, project_id, title) VALUES ('d2', 'p1', 'Sibling'), "
      "('d3', 'p2', 'Elsewhere');"
      "INSERT INTO design_steps (id, design_id, title) VALUES ('s1', 'd1', 'Own'), "
      "('s2', 'd2', 'Same project'), ('s3', 'd3', 'Other project');");
  struct Case {
    const char* parent;
    bool stored;
  };
  const Case cases[] = {{"s1", true}, {"s2", false}, {"s3", false}, {"nope", false}};
  for (const Case& c : cases) {
    const std::string before = test::snapshot(f.db());
    const json args{{"input", {{"design_id", "d1"}, {"parent_id", c.parent}, {"title", "Child"}}}};
    if (c.stored) {
      EXPECT_EQ(command("create_design_step", args)["parent_id"], c.parent);
    } else {
      EXPECT_EQ(f.error("create_design_step", args.dump()),
                "Step not found: Query returned no rows")
          << c.parent;
      EXPECT_EQ(test::snapshot(f.db()), before) << c.parent;
    }
  }

  // d1 now holds s1 and its one child. Deleting the other designs' steps must leave d1's steps
  // exactly as they were.
  const json own = command("get_design_full", {{"id", "d1"}})["steps"];
  EXPECT_EQ(own.size(), 2u);
  for (const char* other : {"s2", "s3"}) command("delete_design_step", {{"id", other}});
  EXPECT_EQ(command("get_design_full", {{"id", "d1"}})["steps"], own);
}

// Null leaves title, pseudocode, instructions and completed unchanged, but null on blueprint_id or
// function_id clears the link. An empty string is written, and completed switches both ways.
TEST_F(Designs, StepUpdateClearsOnlyLinksOnNull) {
  const json stored = command("create_design_step", {{"input",
                                                      {{"design_id", "d1"},
                                                       {"title", "T"},
                                                       {"pseudocode", "P"},
                                                       {"instructions", "I"},
                                                       {"blueprint_id", "b1"},
                                                       {"function_id", "f1"}}}});
  const UpdateCase cases[] = {
      {"{}", json::object()},
      {R"({"title": null, "pseudocode": null, "instructions": null, "completed": null})",
       json::object()},
      {R"({"pseudocode": "", "instructions": ""})", {{"pseudocode", ""}, {"instructions", ""}}},
      {R"({"completed": true})", {{"completed", true}}},
      {R"({"completed": false, "title": "T2"})", {{"completed", false}, {"title", "T2"}}},
      {R"({"blueprint_id": null, "function_id": null})",
       {{"blueprint_id", nullptr}, {"function_id", nullptr}}},
      {R"({"blueprint_id": "b2"})", {{"blueprint_id", "b2"}}},
  };
  expect_updates("update_design_step", stored, cases);
}

TEST_F(Designs, StepUpdateRefusals) {
  const std::string id = step("T");
  // completed must be a JSON boolean; the integer 1 is refused.
  EXPECT_EQ(f.error("update_design_step", json{{"id", id}, {"input", {{"completed", 1}}}}.dump()),
            "invalid args `input` for command `update_design_step`: invalid type: integer `1`, "
            "expected a boolean");
  EXPECT_EQ(
      f.error("update_design_step",
              json{{"id", id},
                   {"input", {{"title", "New"}, {"function_id", "nope"}, {"completed", true}}}}
                  .dump()),
      "Function not found: Query returned no rows");
  // Title, function link and completed all keep their old values, so the refused update wrote none
  // of its fields.
  const Statement row =
      f.db().one("SELECT title, function_id, completed FROM design_steps WHERE id = ?1", id);
  EXPECT_EQ(row.text(0), "T");
  EXPECT_TRUE(row.is_null(1));
  EXPECT_EQ(row.integer(2), 0);

  EXPECT_EQ(f.error("update_design_step", R"({"id": "nope", "input": {}})"),
            "Step not found: Query returned no rows");
  EXPECT_EQ(f.error("update_design_step", R"({"input": {}})"),
            "invalid args `id` for command `update_design_step`: command update_design_step "
            "missing required key id");
}

// The child and grandchild go with doomed, so five rows become two. The remaining siblings keep
// positions 1 and 3 and are not renumbered.
TEST_F(Designs, DeletingAStepTakesItsSubtree) {
  const std::string first = step("first");
  const std::string doomed = step("doomed");
  const std::string last = step("last");
  step("grandchild", step("child", doomed));
  EXPECT_TRUE(command("delete_design_step", {{"id", doomed}}).is_null());
  EXPECT_EQ(rows("design_steps"), 2);
  EXPECT_EQ(position("design_steps", first), 1);
  EXPECT_EQ(position("design_steps", last), 3);
  EXPECT_TRUE(command("delete_design_step", {{"id", "nope"}}).is_null());
}

// Both steps link to BP_One, but only f1 belongs to it in the seed. After the Blueprint row is
// deleted, every blueprint link reads null and the own step's function link clears too, while the
// step linked to f2 of BP_Two keeps it.
TEST_F(Designs, DeletingABlueprintClearsStepLinks) {
  const auto linked = [&](const char* function) {
    return command("create_design_step", {{"input",
                                           {{"design_id", "d1"},
                                            {"title", "t"},
                                            {"blueprint_id", "b1"},
                                            {"function_id", function}}}})["id"]
        .get<std::string>();
  };
  const std::string own = linked("f1");
  const std::string foreign = linked("f2");
  f.db().exec("DELETE FROM blueprints WHERE id = 'b1'");

  const json steps = command("get_design_full", {{"id", "d1"}})["steps"];
  for (const auto& s : steps) {
    EXPECT_TRUE(s["blueprint_id"].is_null());
    if (s["id"] == own) {
      EXPECT_TRUE(s["function_id"].is_null());
    }
    if (s["id"] == foreign) {
      EXPECT_EQ(s["function_id"], "f2");
    }
  }
}

}  // namespace
}  // namespace wv
