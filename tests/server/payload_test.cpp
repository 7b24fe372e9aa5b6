#include "server/payload.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/error.h"

namespace wv {
namespace {

std::string failure(const std::string& body) {
  try {
    read_blueprint_payload(body);
  } catch (const Error& e) {
    return e.message;
  }
  return "(read)";
}

// A payload around one function, one node, one pin, one edge or one variable.
std::string with_function(const std::string& function) {
  return R"({"project":"P","blueprint":"B","functions":[)" + function + "]}";
}
std::string with_node(const std::string& node) {
  return with_function(R"({"name":"F","nodes":[)" + node + "]}");
}
std::string with_pin(const std::string& pin) {
  return with_node(R"({"id":"n","node_type":"F","name":"N","x":0,"y":0,"pins":[)" + pin + "]}");
}
std::string with_edge(const std::string& edge) {
  return with_function(R"({"name":"F","nodes":[],"edges":[)" + edge + "]}");
}
std::string with_variable(const std::string& variable) {
  return R"({"project":"P","blueprint":"B","functions":[],"variables":[)" + variable + "]}";
}
std::string with_field(const std::string& key_and_value) {
  return R"({"project":"P","blueprint":"B","functions":[],)" + key_and_value + "}";
}

TEST(BlueprintPayload, ReadsEveryFieldWithItsAliases) {
  const BlueprintPayload p = read_blueprint_payload(R"( {
    "project": "MyGame", "blueprint": "BP_Door", "blueprint_path": "/Game/BP_Door",
    "comment": {"deep": [1, 2]}, "comment": null,
    "functions": [{"name": "Open", "content": "Begin Object", "local_variables": [],
      "nodes": [{"id": "n1", "node_type": "F", "name": "Print", "x": 100, "y": -32.5,
        "properties": {"z": 1, "class_path": "/Script/Engine", "z": [2]},
        "pins": [{"id": "p1", "name": "In", "direction": "input", "pin_type": "string",
                  "sub_type": null, "default_val": "1", "linked_to": ["p2"], "hidden": false}]}],
      "edges": [["n1", "p1", "n2", "p2"], {"to_pin": "d", "to_node": "c", "from_pin": "b",
                "from_node": "a"}]}],
    "variables": [{"name": "Speed", "var_type": "float", "default_value": "600.0"},
                  {"name": "Open", "type": "bool", "default": "false", "category": "Door"}],
    "collision_channels": {"Pawn": "ECC_Pawn"}, "widget_tree": [], "asset_type": "Blueprint",
    "columns": null, "rows": [{"b": 1, "a": 2}], "fields": [1], "values": ["x"]
  }
  )");
  EXPECT_EQ(p.project, "MyGame");
  EXPECT_EQ(p.blueprint_path, "/Game/BP_Door");
  ASSERT_EQ(p.functions.size(), 1u);
  const FunctionPayload& f = p.functions[0];
  EXPECT_EQ(f.content, "Begin Object");
  ASSERT_TRUE(f.local_variables);
  EXPECT_TRUE(f.local_variables->empty());
  ASSERT_TRUE(f.nodes);
  const NodePayload& n = (*f.nodes)[0];
  EXPECT_EQ(n.x, 100.0);
  EXPECT_EQ(n.y, -32.5);
  ASSERT_TRUE(n.properties);
  EXPECT_EQ(json(*n.properties).dump(), R"({"class_path":"/Script/Engine","z":[2]})");
  const PinPayload& pin = n.pins[0];
  EXPECT_EQ(pin.default_value, "1");
  EXPECT_FALSE(pin.sub_type);
  ASSERT_TRUE(f.edges);
  EXPECT_EQ((*f.edges)[0].to_pin, "p2");
  EXPECT_EQ((*f.edges)[1].from_node, "a");
  ASSERT_TRUE(p.variables);
  EXPECT_EQ((*p.variables)[0].type, "float");
  EXPECT_EQ((*p.variables)[0].default_value, "600.0");
  EXPECT_EQ((*p.variables)[1].category, "Door");
  EXPECT_FALSE(p.columns);
  ASSERT_TRUE(p.rows);
  EXPECT_EQ(json(*p.rows).dump(), R"([{"a":2,"b":1}])");
}

TEST(BlueprintPayload, OptionalFieldsMayBeAbsentOrNullAndARecordMayBeAList) {
  const BlueprintPayload minimal =
      read_blueprint_payload(R"({"project": "P", "blueprint": "B", "functions": []})");
  EXPECT_TRUE(minimal.functions.empty());
  EXPECT_FALSE(minimal.blueprint_path || minimal.variables || minimal.asset_type ||
               minimal.widget_tree || minimal.fields || minimal.values);

  const BlueprintPayload nulls = read_blueprint_payload(
      with_field(R"("variables": null, "asset_type": null, "widget_tree": null)"));
  EXPECT_FALSE(nulls.variables || nulls.asset_type || nulls.widget_tree);

  const BlueprintPayload listed = read_blueprint_payload(
      R"(["P", "B", null, [["F", null, null, null, null]], null, null, null, "DataTable",
          [], [], null, null])");
  EXPECT_EQ(listed.functions[0].name, "F");
  EXPECT_EQ(listed.asset_type, "DataTable");
  EXPECT_FALSE(listed.functions[0].nodes);
}

struct FailureCase {
  std::string body;
  std::string message;
};

TEST(BlueprintPayload, RefusesWhatDoesNotReadWithThePlaceItStopped) {
  const FailureCase cases[] = {
      // Fields and records.
      {R"({"project": "P", "blueprint": "B"})", "missing field `functions` at line 1 column 34"},
      {R"({"project": "P", "blueprint": "B", "functions": null})",
       "invalid type: null, expected a sequence at line 1 column 52"},
      {R"({"project": 5, "blueprint": "B", "functions": []})",
       "invalid type: integer `5`, expected a string at line 1 column 13"},
      {R"({"project": "P", "project": "Q", "blueprint": "B", "functions": []})",
       "duplicate field `project` at line 1 column 26"},
      {with_variable(R"({"name": "S", "type": "float", "var_type": "int"})"),
       "duplicate field `type` at line 1 column 100"},
      {with_variable(R"({"name": "S", "default": "1", "default_value": "2", "type": "x"})"),
       "duplicate field `default` at line 1 column 104"},
      {with_variable(R"({"name": "S"})"), "missing field `type` at line 1 column 72"},
      {with_pin(R"({"id":"p","name":"A","direction":"input","pin_type":"int","default_value":"1",)"
                R"("default_val":"2"})"),
       "duplicate field `default_value` at line 1 column 213"},
      {with_pin(R"({"id":"p","name":"A","direction":"input","pin_type":"int","hidden":"yes"})"),
       "invalid type: string \"yes\", expected a boolean at line 1 column 194"},
      {with_pin(R"({"id":"p","name":"A","direction":"input","pin_type":"int","linked_to":[1]})"),
       "invalid type: integer `1`, expected a string at line 1 column 194"},
      {with_node(R"({"id":"n","node_type":"F","name":"N","x":"100","y":0,"pins":[]})"),
       "invalid type: string \"100\", expected f64 at line 1 column 111"},
      {with_node(R"({"id":"n","node_type":"F","name":"N","x":0,"y":0})"),
       "missing field `pins` at line 1 column 114"},
      {with_node(R"({"id":"n","node_type":"F","name":"N","x":0,"y":0,"pins":[],"properties":[]})"),
       "invalid type: sequence, expected a map at line 1 column 138"},
      {with_node("5"),
       "invalid type: integer `5`, expected struct NodePayload at line 1 column 66"},
      {with_edge(R"(["n1", "p1", "n2"])"),
       "invalid length 3, expected struct EdgePayload with 4 elements at line 1 column 94"},
      {with_edge(R"(["n1", "p1", "n2", "p2", "x"])"), "trailing characters at line 1 column 104"},
      {with_field(R"("collision_channels": {"Pawn": 3})"),
       "invalid type: integer `3`, expected a string at line 1 column 78"},
      {with_field(R"("widget_tree": {})"),
       "invalid type: map, expected a sequence at line 1 column 62"},
      {"5", "invalid type: integer `5`, expected struct BlueprintPayload at line 1 column 1"},
      // The text itself.
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{\"project\": \"P\"", "EOF while parsing an object at line 1 column 15"},
      {"{\"project\": ", "EOF while parsing a value at line 1 column 12"},
      {"{\"project\": \"P", "EOF while parsing a string at line 1 column 14"},
      {R"({"x": [1, 2)", "EOF while parsing a list at line 1 column 11"},
      {with_field(R"("x": [1 2])"), "expected `,` or `]` at line 1 column 55"},
      {with_field(R"("x": {"a" 1})"), "expected `:` at line 1 column 57"},
      {with_field(R"("x": {"a": 1 "b": 2})"), "expected `,` or `}` at line 1 column 62"},
      {with_field(R"("x": {1: 2})"), "key must be a string at line 1 column 53"},
      {with_field(R"("x": {"a": 1,})"), "trailing comma at line 1 column 60"},
      {with_field(R"("x": [1,])"), "trailing comma at line 1 column 55"},
      {with_field(R"("x": tru)"), "expected ident at line 1 column 55"},
      {with_field(R"("x": hello)"), "expected value at line 1 column 52"},
      {with_field(R"("x": "a\qb")"), "invalid escape at line 1 column 55"},
      {with_field("\"x\": \"a\tb\""),
       "control character (\\u0000-\\u001F) found while parsing a "
       "string at line 1 column 54"},
      {with_field("\"x\": \"\xFF\""), "invalid unicode code point at line 1 column 53"},
      {with_field(R"("x": 1e400)"), "number out of range at line 1 column 56"},
      {with_field(R"("x": -)"), "invalid number at line 1 column 53"},
      {with_field(R"("x": )" + std::string(126, '[') + std::string(126, ']')) + " x",
       "trailing characters at line 1 column 306"},
      {with_field(R"("x": )" + std::string(127, '[') + std::string(127, ']')),
       "recursion limit exceeded at line 1 column 178"},
      {R"({"project": "P", "blueprint": "B", "functions": []} {})",
       "trailing characters at line 1 column 53"},
      {"{\n\"project\": \"P\",\n  \"blueprint\": 7}",
       "invalid type: integer `7`, expected a string at line 3 column 16"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.body), c.message) << c.body;
}

TEST(BlueprintPayload, TrailingWhiteSpaceIsAllowed) {
  EXPECT_EQ(failure(R"({"project": "P", "blueprint": "B", "functions": []})"
                    " \r\n\t\n"),
            "(read)");
}

}  // namespace
}  // namespace wv
