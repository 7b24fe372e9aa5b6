/*
 * Tests for get_function_graph. Each test writes graph rows through GraphTest's writers, invokes
 * the command by name with JSON arguments, and checks the answer. One test compares the exact body
 * text, including key order and number formatting. The others check the parsed fields or the error
 * message.
 */
#include <gtest/gtest.h>

#include "commands/graph_fixture.h"

namespace wv::test {
namespace {

// Every test here starts with function f1 present and no nodes in it.
class FunctionGraphTest : public GraphTest {
 protected:
  FunctionGraphTest() { add_function("f1"); }
};

// Nodes come in insertion order. Pins are ordered by sort_order and then by insertion, so "text"
// and "more" (both 0) come before "out" (1). linked_to stays empty even for pins joined by e1.
// Each edge names the node that owns each of its pins.
TEST_F(FunctionGraphTest, AnswersNodesPinsEdgesAndClipboardTextInRecordOrder) {
  db().run("UPDATE functions SET raw_content = 'Begin Object' WHERE id = 'f1'");
  add_node("n1", "f1", "Print String");
  db().run("UPDATE nodes SET extra = '{\"k\":1}' WHERE id = 'n1'");
  add_pin("out", "n1", "output", "exec", 1);
  add_pin("text", "n1", "input", "string", 0);
  // Same sort order as "text": inserted later, so listed later.
  add_pin("more", "n1", "input", "string", 0);
  db().run("UPDATE pins SET sub_type = 'Obj', default_val = 'hi' WHERE id = 'text'");
  add_node("n2", "f1", "Return", "FResult");
  add_pin("in", "n2", "input");
  add_node("n3", "f1", "Knot", "Knot");
  add_edge("e1", "f1", "out", "in");

  // invoke returns the ok flag and the raw body, so the comparison below also fixes key order and
  // the 10.0 float text.
  const Outcome outcome = fx.invoke("get_function_graph", R"({"functionId":"f1"})");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  EXPECT_EQ(
      outcome.body,
      R"({"nodes":[)"
      R"({"id":"n1","node_type":"F","name":"Print String","x":10.0,"y":20.0,"extra":"{\"k\":1}","pins":[)"
      R"({"id":"text","name":"text","direction":"input","pin_type":"string","sub_type":"Obj","default_value":"hi","linked_to":[]},)"
      R"({"id":"more","name":"more","direction":"input","pin_type":"string","sub_type":null,"default_value":null,"linked_to":[]},)"
      R"({"id":"out","name":"out","direction":"output","pin_type":"exec","sub_type":null,"default_value":null,"linked_to":[]}]},)"
      R"({"id":"n2","node_type":"FResult","name":"Return","x":10.0,"y":20.0,"extra":null,"pins":[)"
      R"({"id":"in","name":"in","direction":"input","pin_type":"exec","sub_type":null,"default_value":null,"linked_to":[]}]},)"
      R"({"id":"n3","node_type":"Knot","name":"Knot","x":10.0,"y":20.0,"extra":null,"pins":[]}],)"
      R"("edges":[{"id":"e1","from_node":"n1","from_pin":"out","to_node":"n2","to_pin":"in"}],)"
      R"("raw_content":"Begin Object"})");
}

// A function id with no row is not an error. It answers the same empty shape as f1, which exists
// but has no rows. raw_content is null unless it was set.
TEST_F(FunctionGraphTest, EmptyGraphs) {
  add_function("f2");
  db().run("UPDATE functions SET raw_content = 'Begin Object' WHERE id = 'f2'");
  struct Case {
    const char* function_id;
    const char* body;
  };
  const Case cases[] = {
      {"missing", R"({"nodes":[],"edges":[],"raw_content":null})"},
      {"f1", R"({"nodes":[],"edges":[],"raw_content":null})"},
      {"f2", R"({"nodes":[],"edges":[],"raw_content":"Begin Object"})"},
  };
  for (const Case& c : cases) {
    const Outcome outcome =
        fx.invoke("get_function_graph", wv::format(R"({{"functionId":"{}"}})", c.function_id));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.body, c.body) << c.function_id;
  }
}

TEST_F(FunctionGraphTest, LeavesOutRowsThatDoNotRead) {
  add_node("good", "f1", "Good");
  add_node("bad", "f1", "Bad");
  // X'00' stores a blob where display text is expected. The command leaves that node out instead
  // of failing.
  db().run("UPDATE nodes SET display_name = X'00' WHERE id = 'bad'");
  add_pin("p1", "good", "output");
  add_pin("p2", "good", "input");
  add_pin("p3", "good", "input");
  // The same is done for pin p2, so only p1 and p3 remain on node "good", in insertion order.
  db().run("UPDATE pins SET name = X'01' WHERE id = 'p2'");
  add_edge("kept", "f1", "p1", "p3");
  // An edge whose pin row is gone is not listed.
  db().exec("PRAGMA foreign_keys = OFF");
  add_edge("dangling", "f1", "p1", "gone");
  db().exec("PRAGMA foreign_keys = ON");

  // fx.ok yields the parsed answer, so these checks look at fields rather than at exact text.
  const json graph = fx.ok("get_function_graph", R"({"functionId":"f1"})");
  ASSERT_EQ(graph["nodes"].size(), 1u);
  EXPECT_EQ(graph["nodes"][0]["id"], "good");
  ASSERT_EQ(graph["nodes"][0]["pins"].size(), 2u);
  EXPECT_EQ(graph["nodes"][0]["pins"][0]["id"], "p1");
  EXPECT_EQ(graph["nodes"][0]["pins"][1]["id"], "p3");
  ASSERT_EQ(graph["edges"].size(), 1u);
  EXPECT_EQ(graph["edges"][0]["id"], "kept");
}

// Both messages name the argument and the command. The first call has no arguments, the second
// passes an integer where a string is needed.
TEST_F(FunctionGraphTest, RefusesAMissingOrMistypedFunctionId) {
  EXPECT_EQ(fx.error("get_function_graph"),
            "invalid args `functionId` for command `get_function_graph`: command "
            "get_function_graph missing required key functionId");
  EXPECT_EQ(fx.error("get_function_graph", R"({"functionId":5})"),
            "invalid args `functionId` for command `get_function_graph`: invalid type: integer "
            "`5`, expected a string");
}

}  // namespace
}  // namespace wv::test
