/*
 * Checks how nodes are classified, resolved and searched. classify_node_type is called directly.
 * The other tests go through SignatureTest, which extends GraphTest with helpers that insert
 * node_signatures rows for project 'p1' and call resolve_nodes and search_signatures through fx.
 * Resolution answers one entry per asked name, taken from a stored signature when one matches,
 * else from a node of a stored function, else a not-found entry. Search answers signature records
 * whose names contain the query, up to a limit.
 */
#include <gtest/gtest.h>

#include "commands/graph.h"
#include "commands/graph_fixture.h"

namespace wv::test {
namespace {

TEST(ClassifyNodeType, FollowsTheFirstRuleThatHolds) {
  struct Case {
    const char* name;
    bool is_pure;
    std::string_view code;
  };
  // Each row pins one outcome. BRANCH is Br whether pure or not, but Branches falls to F.
  // Add_IntInt is Op only when pure. Pure names with spaces or symbols such as "Get Max Speed" and
  // "<=" are Op, while their joined forms such as GetMaxSpeed stay F.
  const Case cases[] = {
      {"Branch", false, "Br"},       {"BRANCH", true, "Br"},
      {"Branches", false, "F"},      {"ForEachLoop", false, "Mc"},
      {"For Each Loop", true, "Mc"}, {"Sequence", false, "Mc"},
      {"Delay", false, "Mc"},        {"Do N", true, "Mc"},
      {"MultiGate", false, "Mc"},    {"Delay Until", false, "F"},
      {"Add_IntInt", true, "Op"},    {"Add_IntInt", false, "F"},
      {"Vector Length", true, "Op"}, {"GetActorLocation", true, "F"},
      {"K2_Add", true, "F"},         {"<=", true, "Op"},
      {"Get Max Speed", true, "Op"}, {"GetMaxSpeed", true, "F"},
      {" add", true, "Op"},          {"", true, "F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classify_node_type(c.name, c.is_pure), c.code) << c.name << " " << c.is_pure;
  }
}

class SignatureTest : public GraphTest {
 protected:
  void add_signature(const std::string& func_name, const std::string& pins_json,
                     const std::string& source = "imported", const std::string& class_path = "",
                     bool is_pure = false) {
    // The id joins func_name, class_path and source, so the same function can be stored once per
    // class path or source without a key clash, as the two Print rows below need.
    db().run(
        "INSERT INTO node_signatures (id, project_id, func_name, class_path, is_pure, pins_json, "
        "source) VALUES (?1, 'p1', ?2, ?3, ?4, ?5, ?6)",
        func_name + "|" + class_path + "|" + source, func_name, class_path, is_pure, pins_json,
        source);
  }
  json resolve(const std::string& names) {
    // names is raw JSON array text, spliced in as it is.
    return fx.ok("resolve_nodes", wv::format(R"({{"names":{}}})", names));
  }
  json search(const std::string& query, const std::string& limit = "null") {
    // The query goes through json so that quotes and non-ASCII text are escaped. The limit is
    // spliced raw so that null, negative or mistyped values can be sent.
    return fx.ok("search_signatures",
                 wv::format(R"({{"query":{},"limit":{}}})", json(query).dump(), limit));
  }
  static std::vector<std::string> names_of(const json& matches) {
    std::vector<std::string> names;
    for (const json& m : matches) names.push_back(m["func_name"]);
    return names;
  }
};

TEST_F(SignatureTest, ResolvesBySignatureWithOrWithoutThePrefix) {
  add_signature("K2_GetActorLocation",
                R"([{"name":"ReturnValue","direction":"output","type":"vector"}])", "imported",
                "/Script/Engine.Actor", true);
  const Outcome outcome =
      fx.invoke("resolve_nodes", R"({"names":["getactorlocation","GetActorLocation"]})");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  const std::string entry =
      R"({"name":"K2_GetActorLocation","found":true,"node_type":"F","is_pure":true,)"
      R"("pins":[{"name":"ReturnValue","direction":"output","pin_type":"vector"}]})";
  EXPECT_EQ(outcome.body, "[" + entry + "," + entry + "]");
  EXPECT_EQ(resolve("[]"), json::array());
}

TEST_F(SignatureTest, TheGreatestSourceWins) {
  add_signature("Foo", "[]", "catalog");
  add_signature("K2_Foo", "[]", "imported");
  // The 'imported' row wins over the 'catalog' one, even though only the catalog row's name
  // matches exactly.
  EXPECT_EQ(resolve(R"(["Foo"])")[0]["name"], "K2_Foo");
}

TEST_F(SignatureTest, ReadsStoredPinListsLeniently) {
  struct Case {
    const char* pins_json;
    json pins;
  };
  const json defaults = {{"direction", "input"}, {"name", ""}, {"pin_type", "any"}};
  // Pins are read leniently. Text that is not JSON, or is not an array, gives no pins. "type" wins
  // over "pin_type" unless it is not a string. A non-string name becomes "". A non-object entry
  // such as 5 still yields a default pin.
  const Case cases[] = {
      {"not json", json::array()},
      {R"({"name":"x"})", json::array()},
      {R"([{"type":"float","pin_type":"int"}])",
       json::array({{{"direction", "input"}, {"name", ""}, {"pin_type", "float"}}})},
      {R"([{"type":3,"pin_type":"int","name":7,"direction":"output"}])",
       json::array({{{"direction", "output"}, {"name", ""}, {"pin_type", "int"}}})},
      {R"([{}, 5])", json::array({defaults, defaults})},
  };
  for (const Case& c : cases) {
    // Each case reuses the same id, so the previous row must go first.
    db().run("DELETE FROM node_signatures");
    add_signature("Thing", c.pins_json);
    const json node = resolve(R"(["Thing"])")[0];
    EXPECT_EQ(node["found"], true) << c.pins_json;
    EXPECT_EQ(node["pins"], c.pins) << c.pins_json;
  }
}

TEST_F(SignatureTest, FallsBackToTheNodeOfTheLatestChangedFunction) {
  add_function("old", "Old", 100);
  // New carries the larger number, 200, and its node's type G is the one answered.
  add_function("new", "New", 200);
  add_node("n_old", "old", "Health", "F");
  add_node("n_new", "new", "Health", "G");
  add_pin("value", "n_new", "output", "float", 1);
  // Inserted after "value" but listed first: pins come out in the order of the last argument.
  add_pin("target", "n_new", "input", "object", 0);
  add_node("n_exec", "old", "Fire", "F");
  add_pin("then", "n_exec", "output", "exec");

  // Names match nodes' display names regardless of case.
  const json answer = resolve(R"(["HEALTH", "fire", "Nothing"])");
  // Health's node has no exec pin and is answered as pure. Fire's "then" exec pin makes it impure.
  EXPECT_EQ(answer[0],
            (json{{"name", "Health"},
                  {"found", true},
                  {"node_type", "G"},
                  {"is_pure", true},
                  {"pins",
                   {{{"name", "target"}, {"direction", "input"}, {"pin_type", "object"}},
                    {{"name", "value"}, {"direction", "output"}, {"pin_type", "float"}}}}}));
  EXPECT_EQ(answer[1]["is_pure"], false);
  EXPECT_EQ(answer[2], (json{{"name", "Nothing"},
                             {"found", false},
                             {"node_type", nullptr},
                             {"is_pure", nullptr},
                             {"pins", nullptr}}));
}

TEST_F(SignatureTest, SearchMatchesTheLowerCasedQueryAnywhereInTheName) {
  add_signature("K2_Foo", "[]");
  add_signature("abs", R"([{"name":"A"}])", "imported", "", true);
  add_signature("axb", "[]");
  add_signature("Print", "[]", "imported", "/Script/A");
  add_signature("Print", "[]", "imported", "/Script/B");
  add_signature("äbc", "[]");
  add_signature("o'rly", "[]");

  struct Case {
    const char* query;
    const char* limit;
    std::vector<std::string> names;
  };
  // With no limit every name comes back in byte order: capitals first, then lower case, then ä,
  // whose UTF-8 bytes exceed ASCII. A limit of 0 gives nothing, while -1 gives everything. The
  // cases show that _ and % in the query act as LIKE wildcards, so A_B finds axb, that ÄB is
  // lower-cased to match äbc, and that a quote does no harm.
  const Case cases[] = {
      {"", "null", {"K2_Foo", "Print", "Print", "abs", "axb", "o'rly", "äbc"}},
      {"", "2", {"K2_Foo", "Print"}},
      {"", "0", {}},
      {"", "-1", {"K2_Foo", "Print", "Print", "abs", "axb", "o'rly", "äbc"}},
      {"A_B", "null", {"axb"}},
      {"%O", "null", {"K2_Foo", "o'rly"}},
      {"ÄB", "null", {"äbc"}},
      {"O'R", "null", {"o'rly"}},
      {"zzz", "null", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names_of(search(c.query, c.limit)), c.names) << c.query << " " << c.limit;
  }
}

TEST_F(SignatureTest, SearchAnswersRecordsAndSkipsRowsThatDoNotRead) {
  add_signature("Add_IntInt", R"([{"name":"A"}])", "imported", "", true);
  add_signature("Add_Broken", "[]");
  // A blob in pins_json makes that row unreadable, and search drops it rather than failing.
  db().run("UPDATE node_signatures SET pins_json = X'00' WHERE func_name = 'Add_Broken'");
  const Outcome outcome = fx.invoke("search_signatures", R"({"query":"add"})");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  EXPECT_EQ(
      outcome.body,
      R"([{"func_name":"Add_IntInt","node_type":"Op","is_pure":true,"pins_json":"[{\"name\":\"A\"}]"}])");
}

TEST_F(SignatureTest, SearchLimitsToFortyByDefault) {
  // Padding the first ten names as Fn00 to Fn09 makes byte order match numeric order, so the
  // fortieth match, at index 39, is Fn39.
  for (int i = 0; i < 45; ++i) add_signature((i < 10 ? "Fn0" : "Fn") + std::to_string(i), "[]");
  const json matches = search("fn");
  ASSERT_EQ(matches.size(), 40u);
  EXPECT_EQ(matches[39]["func_name"], "Fn39");
}

TEST_F(SignatureTest, RefusesMistypedArguments) {
  // Each refusal names the argument and the command: 1.5 is no integer, a missing query is
  // required, and a string is no list.
  EXPECT_EQ(fx.error("search_signatures", R"({"query":"a","limit":1.5})"),
            "invalid args `limit` for command `search_signatures`: invalid type: floating point "
            "`1.5`, expected i64");
  EXPECT_EQ(fx.error("search_signatures", R"({"limit":1})"),
            "invalid args `query` for command `search_signatures`: command search_signatures "
            "missing required key query");
  EXPECT_EQ(fx.error("resolve_nodes", R"({"names":"Foo"})"),
            "invalid args `names` for command `resolve_nodes`: invalid type: string \"Foo\", "
            "expected a sequence");
}

}  // namespace
}  // namespace wv::test
