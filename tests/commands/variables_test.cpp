/*
 * Checks list_variables and list_local_variables on blueprint 'bp1' through the GraphTest fixture.
 * The constructor adds three functions, and the helpers insert variable rows straight into the
 * table: blueprint variables with a category and a replication flag, and locals bound to a
 * function with is_local set. The tests compare raw bodies to fix both order and key layout, and
 * check that a single unreadable row fails the whole answer.
 */
#include <gtest/gtest.h>

#include "commands/graph_fixture.h"

namespace wv::test {
namespace {

class VariablesTest : public GraphTest {
 protected:
  VariablesTest() {
    add_function("f_b", "Beta");
    add_function("f_a", "Alpha");
    // Aardvark has no locals. Its name would sort first, so its absence from the grouped answer is
    // not an effect of ordering.
    add_function("f_none", "Aardvark");
  }

  void add_variable(const std::string& id, const std::string& name,
                    std::optional<std::string> category, bool replicated = false) {
    // Every blueprint variable shares a type and a default, so only name, category and replication
    // tell them apart.
    db().run(
        "INSERT INTO variables (id, blueprint_id, name, var_type, default_value, category, "
        "is_replicated) VALUES (?1, 'bp1', ?2, 'float', '1.0', ?3, ?4)",
        id, name, category, replicated);
  }
  void add_local(const std::string& id, const std::string& function_id, const std::string& name,
                 std::optional<std::string> default_value = std::nullopt) {
    db().run(
        "INSERT INTO variables (id, blueprint_id, function_id, name, var_type, default_value, "
        "is_local) VALUES (?1, 'bp1', ?2, ?3, 'int', ?4, 1)",
        id, function_id, name, default_value);
  }
};

TEST_F(VariablesTest, BlueprintVariablesComeByCategoryThenName) {
  add_variable("v1", "Speed", "Movement", true);
  add_variable("v2", "Health", std::nullopt);
  add_variable("v3", "Jump", "Movement");
  add_local("l1", "f_a", "Temp");
  // The answer is ordered by category, with NULL before Movement, then by name. The local Temp is
  // left out.
  const Outcome outcome = fx.invoke("list_variables", R"({"blueprintId":"bp1"})");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  EXPECT_EQ(
      outcome.body,
      R"([{"id":"v2","blueprint_id":"bp1","name":"Health","var_type":"float","default_value":"1.0","category":null,"is_replicated":false},)"
      R"({"id":"v3","blueprint_id":"bp1","name":"Jump","var_type":"float","default_value":"1.0","category":"Movement","is_replicated":false},)"
      R"({"id":"v1","blueprint_id":"bp1","name":"Speed","var_type":"float","default_value":"1.0","category":"Movement","is_replicated":true}])");
}

TEST_F(VariablesTest, LocalVariablesComeGroupedByFunctionName) {
  add_variable("v1", "Speed", std::nullopt);
  add_local("l1", "f_b", "Zed", "3");
  add_local("l2", "f_b", "Count");
  add_local("l3", "f_a", "Index", "0");
  // Groups follow function name, so Alpha comes before Beta although f_b's locals were added
  // first, and locals within a group follow name. Their keys appear in alphabetical order, unlike
  // list_variables. The blueprint variable Speed is left out.
  const Outcome outcome = fx.invoke("list_local_variables", R"({"blueprintId":"bp1"})");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  EXPECT_EQ(
      outcome.body,
      R"([{"function_id":"f_a","function_name":"Alpha","vars":[)"
      R"({"default_value":"0","function_id":"f_a","id":"l3","name":"Index","var_type":"int"}]},)"
      R"({"function_id":"f_b","function_name":"Beta","vars":[)"
      R"({"default_value":null,"function_id":"f_b","id":"l2","name":"Count","var_type":"int"},)"
      R"({"default_value":"3","function_id":"f_b","id":"l1","name":"Zed","var_type":"int"}]}])");
}

TEST_F(VariablesTest, EmptyAndUnknownBlueprintsAnswerEmptyLists) {
  for (const char* command : {"list_variables", "list_local_variables"}) {
    // bp1 has functions but no variables, and "missing" has nothing at all. Both answer empty.
    for (const char* args : {R"({"blueprintId":"bp1"})", R"({"blueprintId":"missing"})"}) {
      EXPECT_EQ(fx.ok(command, args), json::array()) << command << " " << args;
    }
  }
}

TEST_F(VariablesTest, ARowThatDoesNotReadFailsTheWholeList) {
  add_variable("v1", "Speed", std::nullopt);
  add_variable("v2", "Broken", std::nullopt);
  add_local("l1", "f_a", "Fine");
  add_local("l2", "f_a", "BrokenLocal");
  // A blob in var_type makes one row of each kind unreadable.
  db().run("UPDATE variables SET var_type = X'00' WHERE name LIKE 'Broken%'");
  EXPECT_EQ(fx.error("list_variables", R"({"blueprintId":"bp1"})"),
            "Invalid column type Blob at index: 3, name: var_type");
  EXPECT_EQ(fx.error("list_local_variables", R"({"blueprintId":"bp1"})"),
            "Invalid column type Blob at index: 3, name: var_type");
  // A missing blueprintId is refused before any read.
  EXPECT_EQ(fx.error("list_variables"),
            "invalid args `blueprintId` for command `list_variables`: command list_variables "
            "missing required key blueprintId");
}

}  // namespace
}  // namespace wv::test
