/*
 * Exercises read_blueprint_payload, which turns a JSON body into a BlueprintPayload or throws
 * Error. The error message names what failed and the line and column where reading stopped. Texts,
 * raw values and record lists in the result are handles resolved through the payload (p.text,
 * p.raw, for_each_record, for_each_asset_entry), so the helpers here turn them into strings and
 * vectors for comparison. The with_* builders wrap one fragment in the smallest valid payload, so
 * a case can vary a single function, node, pin, edge, variable or top-level field. failure reduces
 * a read to its error message or the marker '(read)'.
 */
#include "server/payload.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/error.h"

namespace wv {
namespace {

// Returns '(read)' on success, a text none of the expected error messages equals, so success and
// failure compare through one string.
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
  // with_field's fixed text fills columns 1 to 46, so its fragment starts at column 47, as the
  // failure cases' columns assume; with_function's prefix is 44 characters long.
  return R"({"project":"P","blueprint":"B","functions":[],)" + key_and_value + "}";
}

// A Text is resolved only through the payload that read it. The optional overload maps an absent
// field to nullopt, so optional fields compare directly against expected optionals.
std::string text(const BlueprintPayload& p, Text t) { return std::string(p.text(t)); }
std::optional<std::string> text(const BlueprintPayload& p, const std::optional<Text>& t) {
  if (!t) return std::nullopt;
  return text(p, *t);
}
// The records of a list, as the writing reads them again.
template <class T>
std::vector<T> records(const BlueprintPayload& p, const std::optional<Records<T>>& list) {
  // An absent list yields an empty vector, the same as a present but empty one; where the
  // difference matters, the test checks the optional itself first, as with local_variables.
  std::vector<T> out;
  if (list) for_each_record(p, *list, [&](const T& record) { out.push_back(record); });
  return out;
}

TEST(BlueprintPayload, ReadsEveryFieldWithItsAliases) {
  // Keys appear in several alias spellings and orders; an unknown key such as comment may repeat
  // with any value and is skipped.
  const std::string body = R"( {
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
  )";
  const BlueprintPayload p = read_blueprint_payload(body);
  EXPECT_EQ(p.project, "MyGame");
  EXPECT_EQ(p.blueprint_path, "/Game/BP_Door");
  ASSERT_EQ(p.functions.size(), 1u);
  const FunctionPayload& f = p.functions[0];
  EXPECT_EQ(text(p, f.content), "Begin Object");
  ASSERT_TRUE(f.local_variables);
  EXPECT_TRUE(records(p, f.local_variables).empty());
  const std::vector<NodePayload> nodes = records(p, f.nodes);
  ASSERT_EQ(nodes.size(), 1u);
  const NodePayload& n = nodes[0];
  // x is written as the integer 100 and still reads as a double.
  EXPECT_EQ(n.x, 100.0);
  EXPECT_EQ(n.y, -32.5);
  ASSERT_TRUE(n.properties);
  // raw gives the properties object exactly as written, spacing and the repeated z included, while
  // class_path is still picked out of it.
  EXPECT_EQ(p.raw(n.properties->object), R"({"z": 1, "class_path": "/Script/Engine", "z": [2]})");
  EXPECT_EQ(text(p, n.properties->class_path), "/Script/Engine");
  ASSERT_EQ(n.pins.size(), 1u);
  const PinPayload& pin = n.pins[0];
  EXPECT_EQ(text(p, pin.default_value), "1");
  EXPECT_FALSE(pin.sub_type);
  // The first edge is a four-item list whose fourth item becomes to_pin (p2); the second is an
  // object with its keys in reverse order.
  const std::vector<EdgePayload> edges = records(p, f.edges);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(text(p, edges[0].to_pin), "p2");
  EXPECT_EQ(text(p, edges[1].from_pin), "b");
  const std::vector<VariablePayload> variables = records(p, p.variables);
  ASSERT_EQ(variables.size(), 2u);
  // Variables accept var_type or type, and default_value or default; both spellings fill the same
  // fields.
  EXPECT_EQ(text(p, variables[0].type), "float");
  EXPECT_EQ(text(p, variables[0].default_value), "600.0");
  EXPECT_EQ(text(p, variables[1].category), "Door");
  // A null columns reads as absent, while rows keeps its raw text with key order unchanged.
  EXPECT_FALSE(p.columns);
  ASSERT_TRUE(p.rows);
  EXPECT_EQ(p.raw(*p.rows), R"([{"b": 1, "a": 2}])");
  ASSERT_TRUE(p.widget_tree);
  EXPECT_EQ(p.raw(*p.widget_tree), "[]");
}

TEST(BlueprintPayload, OptionalFieldsMayBeAbsentOrNullAndARecordMayBeAList) {
  const BlueprintPayload minimal =
      read_blueprint_payload(R"({"project": "P", "blueprint": "B", "functions": []})");
  // Null and absent both leave an optional field empty, as the nulls case checks next.
  EXPECT_TRUE(minimal.functions.empty());
  EXPECT_FALSE(minimal.blueprint_path || minimal.variables || minimal.asset_type ||
               minimal.widget_tree || minimal.fields || minimal.values);

  const std::string nulls_body =
      with_field(R"("variables": null, "asset_type": null, "widget_tree": null)");
  const BlueprintPayload nulls = read_blueprint_payload(nulls_body);
  EXPECT_FALSE(nulls.variables || nulls.asset_type || nulls.widget_tree);

  // In list form the items fill fields by position: the eighth lands in asset_type, and the
  // function record's null second item leaves nodes absent.
  const BlueprintPayload listed = read_blueprint_payload(
      R"(["P", "B", null, [["F", null, null, null, null]], null, null, null, "DataTable",
          [], [], null, null])");
  EXPECT_EQ(text(listed, listed.functions[0].name), "F");
  EXPECT_EQ(listed.asset_type, "DataTable");
  EXPECT_FALSE(listed.functions[0].nodes);
}

// Texts are kept as where they lie; those written with escapes are decoded when taken.
TEST(BlueprintPayload, TextsReadBackAsWrittenWhereverTheyStand) {
  struct Case {
    std::string node;
    std::string name;
    std::string pin_name;
  };
  const Case cases[] = {
      {R"({"id":"n","node_type":"F","name":"Plain","x":0,"y":0,"pins":[]})", "Plain", ""},
      {R"({"id":"n","node_type":"F","name":"say \"hi\"\\\n\u00e9\ud83d\ude00","x":0,"y":0,)"
       R"("pins":[]})",
       "say \"hi\"\\\n\xC3\xA9\xF0\x9F\x98\x80", ""},
      {R"({"id":"n","node_type":"F","name":"","x":0,"y":0,"pins":[]})", "", ""},
      // Texts right after numbers, in a record written as a list.
      {R"(["n", "F", "After",1.5e2,-3 , [["p","\"Q\"","input","exec",null,null,null,null]],)"
       R"( null])",
       "After", "\"Q\""},
      {"{ \"x\" : 1 ,\n \"name\"\t:\r\n\"Spaced\" , \"id\":\"n\",\"node_type\":\"F\",\"y\":2,"
       "\"pins\":[{\"name\":\"a\\/b\",\"id\":\"p\",\"direction\":\"input\",\"pin_type\":"
       "\"exec\"}]}",
       "Spaced", "a/b"},
  };
  for (const Case& c : cases) {
    const std::string body = with_node(c.node);
    const BlueprintPayload p = read_blueprint_payload(body);
    const std::vector<NodePayload> nodes = records(p, p.functions[0].nodes);
    ASSERT_EQ(nodes.size(), 1u) << c.node;
    EXPECT_EQ(text(p, nodes[0].name), c.name) << c.node;
    EXPECT_EQ(text(p, nodes[0].id), "n") << c.node;
    if (!c.pin_name.empty()) {
      EXPECT_EQ(text(p, nodes[0].pins.at(0).name), c.pin_name) << c.node;
    }
  }
}

TEST(BlueprintPayload, PropertiesKeepTheLastClassPathWhenItIsAText) {
  struct Case {
    std::string properties;
    std::optional<std::string> class_path;
  };
  // Only a top-level class_path counts, and only its last occurrence decides, so a later non-text
  // value clears an earlier text. raw still returns the whole object unchanged in every case.
  const Case cases[] = {
      {R"({"class_path": "/Script/A"})", "/Script/A"},
      {R"({"class_path": "/Script/A", "class_path": "/Script/B"})", "/Script/B"},
      {R"({"class_path": "/Script/A", "class_path": 5})", std::nullopt},
      {R"({"class_path": ["/Script/A"]})", std::nullopt},
      {R"({"inner": {"class_path": "/Script/A"}})", std::nullopt},
      {R"({"class_path": {"x": 1}, "other": "y"})", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string body =
        with_node(R"({"id":"n","node_type":"F","name":"N","x":0,"y":0,"pins":[],"properties":)" +
                  c.properties + "}");
    const BlueprintPayload p = read_blueprint_payload(body);
    const NodePayload node = records(p, p.functions[0].nodes).at(0);
    ASSERT_TRUE(node.properties);
    EXPECT_EQ(p.raw(node.properties->object), c.properties);
    EXPECT_EQ(text(p, node.properties->class_path), c.class_path) << c.properties;
  }
}

TEST(BlueprintPayload, AssetEntriesAreReadByKeyOneAtATime) {
  const std::string body = with_field(
      R"("fields": [1, "x", [{"name": "InList"}], {"name": "A", "type": "float", "value": "100"},
          {"name": "B", "default": null, "value": 2.5, "name": "C"},
          {"name": {"n": 1}, "type": ["t"], "default": "d", "extra": {"name": "no"}}, {}])");
  const BlueprintPayload p = read_blueprint_payload(body);
  std::vector<AssetEntry> entries;
  for_each_asset_entry(p, *p.fields, [&](const AssetEntry& entry) { entries.push_back(entry); });
  // A repeated name keeps the last value (C), and a default key with null sets has_default but
  // leaves default_text empty. value fills value_text when it is text and value_number when it is
  // a number. A non-text name or type reads as absent, and the nested extra object's name is
  // ignored.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "A");
  EXPECT_EQ(entries[0].type, "float");
  EXPECT_FALSE(entries[0].has_default);
  EXPECT_EQ(entries[0].value_text, "100");
  EXPECT_FALSE(entries[0].value_number);
  EXPECT_EQ(entries[1].name, "C");
  EXPECT_TRUE(entries[1].has_default);
  EXPECT_FALSE(entries[1].default_text);
  EXPECT_EQ(entries[1].value_number, 2.5);
  EXPECT_FALSE(entries[2].name);
  EXPECT_FALSE(entries[2].type);
  EXPECT_EQ(entries[2].default_text, "d");
  EXPECT_FALSE(entries[3].name || entries[3].has_default);
}

struct FailureCase {
  std::string body;
  std::string message;
};

// Columns are 1-based and point at the last character read: the first body is 34 characters long,
// and column 34 is its closing brace, where the missing functions field is noticed. An empty body
// therefore reports column 0.
TEST(BlueprintPayload, RefusesWhatDoesNotReadWithThePlaceItStopped) {
  // Aliases are one field, so giving type and var_type, default and default_value, or
  // default_value and default_val is a duplicate, reported under the first name listed in each
  // expected message. A list-form edge needs exactly four items; a fifth stops the list early and
  // leaves trailing characters. A leading UTF-8 byte order mark is refused.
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
  // In the nesting cases the outer object is depth 1. 126 arrays inside it still parse, failing
  // only on the trailing x at column 306. 127 fail at column 178, which is the 127th '[', so a
  // 128th level is refused.
  for (const auto& c : cases) EXPECT_EQ(failure(c.body), c.message) << c.body;
}

TEST(BlueprintPayload, TrailingWhiteSpaceIsAllowed) {
  // Spaces, tabs, CR and LF after the closing brace are accepted, unlike any other trailing
  // character.
  EXPECT_EQ(failure(R"({"project": "P", "blueprint": "B", "functions": []})"
                    " \r\n\t\n"),
            "(read)");
}

}  // namespace
}  // namespace wv
