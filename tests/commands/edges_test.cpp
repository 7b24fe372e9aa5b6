/*
 * Tests the create_edge and delete_edge commands and how edges show in get_function_graph. Each
 * test starts from function f1, whose node n1 has output pin "out" and whose node n2 has input pin
 * "in". Wiring between them is the normal case, and the tests cover duplicate pairs, missing rows,
 * pins from another function, incomplete input and repeated deletes.
 */
#include <gtest/gtest.h>

#include "commands/graph_fixture.h"

namespace wv::test {
namespace {

class EdgeTest : public GraphTest {
 protected:
  EdgeTest() {
    add_function("f1");
    add_node("n1", "f1", "Begin");
    add_pin("out", "n1", "output");
    add_node("n2", "f1", "End");
    add_pin("in", "n2", "input");
  }

  // Returns the new edge's id, or an empty string if the answer is not a string, so later checks
  // fail instead of throwing.
  std::string create(const char* from, const char* to, const char* function_id = "f1") {
    const json id = fx.ok("create_edge", edge_args(from, to, function_id));
    return id.is_string() ? id.get<std::string>() : std::string();
  }
  // Wraps the three fields in an "input" object, as create_edge expects.
  static std::string edge_args(const char* from, const char* to, const char* function_id = "f1") {
    return wv::format(R"({{"input":{{"function_id":"{}","from_pin_id":"{}","to_pin_id":"{}"}}}})",
                      function_id, from, to);
  }
};

TEST_F(EdgeTest, CreatedEdgeIsListedWithItsNodes) {
  const std::string id = create("out", "in");
  EXPECT_EQ(id.size(), 36u);
  const json edges = fx.ok("get_function_graph", R"({"functionId":"f1"})")["edges"];
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0], (json{{"id", id},
                            {"from_node", "n1"},
                            {"from_pin", "out"},
                            {"to_node", "n2"},
                            {"to_pin", "in"}}));
}

TEST_F(EdgeTest, APairIsLinkedOnceButTheReversePairIsAnother) {
  create("out", "in");
  // A second link of the same ordered pair fails with a uniqueness error; the reversed pair then
  // succeeds, so uniqueness is per direction.
  EXPECT_NE(fx.error("create_edge", edge_args("out", "in")).find("UNIQUE"), std::string::npos);
  create("in", "out");
  EXPECT_EQ(fx.ok("get_function_graph", R"({"functionId":"f1"})")["edges"].size(), 2u);
}

TEST_F(EdgeTest, RefusesRowsThatDoNotExist) {
  // In the first case both pins exist, yet the missing function is reported, so the function is
  // checked before the pins.
  const char* cases[][4] = {{"out", "in", "missing", "Function not found: Query returned no rows"},
                            {"out", "gone", "f1", "Pin not found: Query returned no rows"},
                            {"gone", "in", "f1", "Pin not found: Query returned no rows"}};
  for (const auto& c : cases) {
    EXPECT_EQ(fx.error("create_edge", edge_args(c[0], c[1], c[2])), c[3]);
  }
  // None of the failed calls left a row behind.
  EXPECT_EQ(db().one("SELECT COUNT(*) FROM edges").integer(0), 0);
}

// A wire between another function's pins, or from one of them, would be sent to the editor as
// one of this function's.
TEST_F(EdgeTest, RefusesPinsOfAnotherFunction) {
  add_function("f2");
  add_node("m1", "f2", "Other");
  add_pin("other-out", "m1", "output");
  add_pin("other-in", "m1", "input");
  // When both pins belong to f2, the from pin is named, so it is checked first.
  const char* cases[][3] = {{"other-out", "other-in", "Pin not in this function: other-out"},
                            {"other-out", "in", "Pin not in this function: other-out"},
                            {"out", "other-in", "Pin not in this function: other-in"}};
  for (const auto& c : cases) {
    EXPECT_EQ(fx.error("create_edge", edge_args(c[0], c[1])), c[2]);
  }
  EXPECT_EQ(db().one("SELECT COUNT(*) FROM edges").integer(0), 0);
  // The same pins are wired in their own function.
  create("other-out", "other-in", "f2");
}

TEST_F(EdgeTest, RefusesAnIncompleteInput) {
  EXPECT_EQ(fx.error("create_edge", R"({"input":{"function_id":"f1","from_pin_id":"out"}})"),
            "invalid args `input` for command `create_edge`: missing field `to_pin_id`");
  // A missing top-level key is reported differently from a missing field inside `input`.
  EXPECT_EQ(fx.error("delete_edge"),
            "invalid args `edgeId` for command `delete_edge`: command delete_edge missing required "
            "key edgeId");
}

TEST_F(EdgeTest, DeletingAnswersNullWhetherOrNotTheEdgeIsThere) {
  const std::string id = create("out", "in");
  const std::string args = wv::format(R"({{"edgeId":"{}"}})", id);
  // Deleting the same id twice answers null both times; a missing edge is not an error.
  EXPECT_EQ(fx.ok("delete_edge", args), nullptr);
  EXPECT_EQ(fx.ok("delete_edge", args), nullptr);
  EXPECT_TRUE(fx.ok("get_function_graph", R"({"functionId":"f1"})")["edges"].empty());

  // An edge that went with its node by cascade is simply not there any more.
  const std::string cascaded = create("out", "in");
  // Deleting the node with raw SQL removes its edge only through the database cascade, not through
  // any command.
  db().run("DELETE FROM nodes WHERE id = 'n2'");
  EXPECT_EQ(fx.ok("delete_edge", wv::format(R"({{"edgeId":"{}"}})", cascaded)), nullptr);
}

}  // namespace
}  // namespace wv::test
