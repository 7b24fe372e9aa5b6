/*
 * Tests the command that replaces a function's stored graph from a posted input, and the cache
 * commands kept beside it. The ApplyTest fixture adds function f1 and sets its stamp to 0, so a
 * later write shows as a positive stamp and a refused one leaves 0. The apply helper builds the
 * input object, merges any extra keys and invokes the command. The graph, cache and linked_pins
 * helpers read back what was stored. Each test applies an input and then checks the stored nodes,
 * pins, edges, cache row and stamp.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "commands/graph_fixture.h"

namespace wv::test {
namespace {

// Each pin's name is its bgl_id, so linked_pins reads back the same text that the edges use. The
// container is always set, because the command refuses a pin without one.
json pin(const char* bgl_id, const char* direction, const char* pin_type = "exec") {
  return {{"bgl_id", bgl_id},
          {"name", bgl_id},
          {"direction", direction},
          {"pin_type", pin_type},
          {"container", "S"}};
}

// The position 1.5, -2 is read back as 1.5 and -2.0.
json node(const char* bgl_id, const char* name, json pins) {
  return {{"bgl_id", bgl_id}, {"node_type", "F"}, {"name", name},
          {"x", 1.5},         {"y", -2},          {"pins", std::move(pins)}};
}

// An edge names its two pins by their bgl ids, never by node id.
json edge(const char* from, const char* to) { return {{"from_bgl_id", from}, {"to_bgl_id", to}}; }

// Two nodes linked by their execution pins.
json two_nodes() {
  // N1 has the output "N1.then" and N2 has the input "N2.exec", so edge("N1.then", "N2.exec")
  // links them.
  return json::array({node("N1", "Begin", json::array({pin("N1.then", "output")})),
                      node("N2", "End", json::array({pin("N2.exec", "input")}))});
}

class ApplyTest : public GraphTest {
 protected:
  ApplyTest() {
    add_function("f1");
    // The stamp starts at 0 so that updated_at() tells a write (greater than 0) from no write
    // (still 0).
    db().run("UPDATE functions SET updated_at = 0");
  }

  Outcome apply(json nodes, json edges, json extra = json::object(),
                const char* function_id = "f1") {
    json input = {
        {"function_id", function_id}, {"nodes", std::move(nodes)}, {"edges", std::move(edges)}};
    // The extra keys are merged last, so an extra key named like one of the first three would
    // replace it.
    input.update(extra);
    return fx.invoke("apply_bgl_to_canvas", json{{"input", input}}.dump());
  }
  json graph() { return fx.ok("get_function_graph", R"({"functionId":"f1"})"); }
  json cache() { return fx.ok("get_bgl_cache", R"({"functionId":"f1"})"); }
  std::int64_t updated_at() {
    return db().one("SELECT updated_at FROM functions WHERE id = 'f1'").integer(0);
  }
  // The pin names of each edge, read back from the stored graph.
  std::vector<std::string> linked_pins() {
    // Pin ids are stored values, not bgl ids, so each one is first mapped to its name. An edge
    // whose pin id is not found gives an empty name, since the map's operator[] inserts one.
    const json g = graph();
    std::map<std::string, std::string> names;
    for (const json& n : g["nodes"]) {
      for (const json& p : n["pins"]) names[p["id"]] = p["name"];
    }
    std::vector<std::string> out;
    for (const json& e : g["edges"]) {
      out.push_back(names[e["from_pin"]] + ">" + names[e["to_pin"]]);
    }
    return out;
  }
};

TEST_F(ApplyTest, ReplacesTheGraphAndStoresItsText) {
  // The "old" node must be gone afterwards: only the two applied nodes remain.
  add_node("old", "f1", "Old");
  json first = node(
      "N1", "Print",
      json::array({pin("in", "input"), pin("text", "input", "string"), pin("then", "output")}));
  // Only the string pin gets a default and the container "A". The other two pins show that both
  // stay null when absent.
  first["pins"][1]["default_value"] = "Hello";
  first["pins"][1]["container"] = "A";
  const Outcome outcome =
      apply(json::array({first, two_nodes()[1]}), json::array({edge("then", "N2.exec")}),
            {{"bgl_text", "# BGL v2.0"}});
  ASSERT_TRUE(outcome.ok) << outcome.body;
  EXPECT_EQ(outcome.body, "null");

  const json g = graph();
  ASSERT_EQ(g["nodes"].size(), 2u);
  const json& print = g["nodes"][0];
  // A 36-character id shows the node got a new id, not its bgl id "N1".
  EXPECT_EQ(print["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(print["name"], "Print");
  EXPECT_EQ(print["x"], 1.5);
  EXPECT_EQ(print["y"], -2.0);
  EXPECT_EQ(print["extra"], nullptr);
  ASSERT_EQ(print["pins"].size(), 3u);
  EXPECT_EQ(print["pins"][0]["name"], "in");
  EXPECT_EQ(print["pins"][1]["default_value"], "Hello");
  EXPECT_EQ(print["pins"][2]["default_value"], nullptr);
  EXPECT_EQ(print["pins"][2]["sub_type"], nullptr);
  EXPECT_EQ(db().one("SELECT container FROM pins WHERE name = 'text'").text(0), "A");
  EXPECT_EQ(linked_pins(), std::vector<std::string>{"then>N2.exec"});

  // Applying sets bgl_text and clears pseudo_text to null.
  EXPECT_EQ(cache(), (json{{"bgl_text", "# BGL v2.0"}, {"pseudo_text", nullptr}}));
  EXPECT_GT(updated_at(), 0);
}

TEST_F(ApplyTest, AnEmptyGraphClearsTheFunction) {
  ASSERT_TRUE(apply(two_nodes(), json::array({edge("N1.then", "N2.exec")})).ok);
  // A null bgl_text is stored as an empty string, as the cache check below shows.
  ASSERT_TRUE(apply(json::array(), json::array(), {{"bgl_text", nullptr}}).ok);
  EXPECT_EQ(graph()["nodes"], json::array());
  EXPECT_EQ(db().one("SELECT COUNT(*) FROM pins").integer(0), 0);
  EXPECT_EQ(cache(), (json{{"bgl_text", ""}, {"pseudo_text", nullptr}}));
}

TEST_F(ApplyTest, LinksNameOnlyPinsOfTheInput) {
  struct Case {
    const char* what;
    json nodes;
    json edges;
    std::vector<std::string> linked;
  };
  const json shared_id = json::array({node("A", "A", json::array({pin("P", "output")})),
                                      node("B", "B", json::array({pin("P", "output")})),
                                      node("C", "C", json::array({pin("in", "input")}))});
  // An edge naming an unknown pin, or a node id in place of a pin, is dropped without failing the
  // command. When two pins share a bgl id, the later node's pin is linked. Each case replaces the
  // graph left by the one before.
  const Case cases[] = {
      {"unknown from", two_nodes(), json::array({edge("nope", "N2.exec")}), {}},
      {"unknown to", two_nodes(), json::array({edge("N1.then", "nope")}), {}},
      {"node id for a pin", two_nodes(), json::array({edge("N1", "N2.exec")}), {}},
      {"later pin wins", shared_id, json::array({edge("P", "in")}), {"P>in"}},
  };
  for (const Case& c : cases) {
    const Outcome outcome = apply(c.nodes, c.edges);
    EXPECT_TRUE(outcome.ok) << c.what << ": " << outcome.body;
    EXPECT_EQ(linked_pins(), c.linked) << c.what;
  }
  const json g = graph();
  // After the last case, the edge starts at node B (index 1), the later holder of the shared id
  // "P".
  EXPECT_EQ(g["edges"][0]["from_node"], g["nodes"][1]["id"]);
}

TEST_F(ApplyTest, AFailurePartWayKeepsThePreviousGraph) {
  ASSERT_TRUE(
      apply(two_nodes(), json::array({edge("N1.then", "N2.exec")}), {{"bgl_text", "old"}}).ok);
  const json before = graph();
  // The stamp is reset after the first apply so that any stamp from the failed apply would show.
  db().run("UPDATE functions SET updated_at = 0");

  json sideways = two_nodes();
  // The direction "sideways" fails a database CHECK constraint while writing. The graph, cache and
  // stamp then read back unchanged.
  sideways[1]["pins"][0]["direction"] = "sideways";
  const Outcome outcome = apply(sideways, json::array(), {{"bgl_text", "new"}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.body.find("CHECK constraint failed"), std::string::npos) << outcome.body;
  EXPECT_EQ(graph(), before);
  EXPECT_EQ(cache()["bgl_text"], "old");
  EXPECT_EQ(updated_at(), 0);
}

// Reroute nodes copied together share their two pin ids, so several links of a paste can name
// the same pair of pins; every node lands and each pair is wired once.
TEST_F(ApplyTest, RepeatedPinIdsStoreEveryNodeAndEachWireOnce) {
  const auto knot = [](const char* id) {
    return node(id, "Reroute", json::array({pin("A", "input"), pin("B", "output")}));
  };
  const json nodes =
      json::array({node("X", "Start", json::array({pin("x-out", "output")})), knot("K1"),
                   knot("K2"), node("Y", "Left", json::array({pin("y-in", "input")})),
                   node("W", "Right", json::array({pin("w-in", "input")}))});
  // The five links name only three distinct pairs: x-out>A twice, B>y-in twice and B>w-in once.
  const json edges = json::array({edge("x-out", "A"), edge("B", "y-in"), edge("x-out", "A"),
                                  edge("B", "w-in"), edge("B", "y-in")});
  const Outcome outcome = apply(nodes, edges, {{"bgl_text", "pasted"}});
  ASSERT_TRUE(outcome.ok) << outcome.body;
  EXPECT_EQ(graph()["nodes"].size(), 5u);
  std::vector<std::string> linked = linked_pins();
  // The order of stored edges is not asserted, so both lists are compared sorted.
  std::sort(linked.begin(), linked.end());
  EXPECT_EQ(linked, (std::vector<std::string>{"B>w-in", "B>y-in", "x-out>A"}));
  EXPECT_EQ(cache()["bgl_text"], "pasted");
}

TEST_F(ApplyTest, AFunctionThatDoesNotExist) {
  // The error text is the same whether the graph is empty or not, and no cache row or node is left
  // behind.
  for (const json& nodes : {json::array(), two_nodes()}) {
    const Outcome outcome = apply(nodes, json::array(), {{"bgl_text", "x"}}, "missing");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.body, "Function not found: Query returned no rows");
  }
  EXPECT_EQ(db().one("SELECT COUNT(*) FROM bgl_cache").integer(0), 0);
  EXPECT_EQ(db().one("SELECT COUNT(*) FROM nodes").integer(0), 0);
}

TEST_F(ApplyTest, RefusesAMalformedInputBeforeWriting) {
  // This node must survive every refused input; the count of 1 at the end checks it.
  add_node("kept", "f1", "Kept");
  json numeric_default = two_nodes();
  numeric_default[0]["pins"][0]["default_value"] = 5;
  json no_container = two_nodes();
  no_container[0]["pins"][0].erase("container");
  struct Case {
    json nodes;
    json edges;
    const char* error;
  };
  // A numeric default, a missing container and an edge without to_bgl_id are each refused with the
  // argument error shown.
  const Case cases[] = {
      {numeric_default, json::array(),
       "invalid args `input` for command `apply_bgl_to_canvas`: invalid type: integer `5`, "
       "expected a string"},
      {no_container, json::array(),
       "invalid args `input` for command `apply_bgl_to_canvas`: missing field `container`"},
      {two_nodes(), json::array({{{"from_bgl_id", "N1.then"}}}),
       "invalid args `input` for command `apply_bgl_to_canvas`: missing field `to_bgl_id`"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = apply(c.nodes, c.edges);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.body, c.error);
  }
  EXPECT_EQ(graph()["nodes"].size(), 1u);
}

TEST_F(ApplyTest, CacheTextsAreWrittenApart) {
  // There is no cache row before any write. cache_pseudocode then creates one with an empty
  // bgl_text.
  EXPECT_EQ(cache(), nullptr);
  fx.ok("cache_pseudocode", R"({"functionId":"f1","pseudoText":"do it"})");
  EXPECT_EQ(cache(), (json{{"bgl_text", ""}, {"pseudo_text", "do it"}}));
  fx.ok("save_bgl_cache", R"({"functionId":"f1","bglText":"# BGL v2.0"})");
  EXPECT_EQ(cache(), (json{{"bgl_text", "# BGL v2.0"}, {"pseudo_text", "do it"}}));
  fx.ok("cache_pseudocode", R"({"functionId":"f1","pseudoText":"again"})");
  EXPECT_EQ(cache(), (json{{"bgl_text", "# BGL v2.0"}, {"pseudo_text", "again"}}));
  // Applying resets pseudo_text to null, even after it was set.
  ASSERT_TRUE(apply(json::array(), json::array()).ok);
  EXPECT_EQ(cache(), (json{{"bgl_text", ""}, {"pseudo_text", nullptr}}));
  const Outcome outcome = fx.invoke("get_bgl_cache", R"({"functionId":"f1"})");
  // The raw body also fixes the key order and the empty string.
  EXPECT_EQ(outcome.body, R"({"bgl_text":"","pseudo_text":null})");
}

TEST_F(ApplyTest, CacheWritesForAMissingFunctionFail) {
  EXPECT_EQ(fx.error("save_bgl_cache", R"({"functionId":"missing","bglText":"x"})"),
            "Function not found: Query returned no rows");
  EXPECT_EQ(fx.error("cache_pseudocode", R"({"functionId":"missing","pseudoText":"x"})"),
            "Function not found: Query returned no rows");
  EXPECT_EQ(fx.error("save_bgl_cache", R"({"functionId":"f1"})"),
            "invalid args `bglText` for command `save_bgl_cache`: command save_bgl_cache missing "
            "required key bglText");
  // Reading the cache of a missing function is not an error: it answers null.
  EXPECT_EQ(fx.ok("get_bgl_cache", R"({"functionId":"missing"})"), nullptr);
}

}  // namespace
}  // namespace wv::test
