#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"

namespace wv {

// One variable of a Blueprint or one local variable of a function.
struct VariablePayload {
  std::string name;
  std::string type;
  std::optional<std::string> default_value;
  std::optional<std::string> category;
};

struct PinPayload {
  std::string id;
  std::string name;
  std::string direction;
  std::string pin_type;
  std::optional<std::string> sub_type;
  std::optional<std::string> default_value;
  // Read so that a wrong type is refused; links come from the edges.
  std::optional<std::vector<std::string>> linked_to;
  std::optional<bool> hidden;
};

struct EdgePayload {
  std::string from_node;
  std::string from_pin;
  std::string to_node;
  std::string to_pin;
};

struct NodePayload {
  std::string id;
  std::string node_type;
  std::string name;
  double x = 0;
  double y = 0;
  std::vector<PinPayload> pins;
  std::optional<std::map<std::string, json>> properties;
};

struct FunctionPayload {
  std::string name;
  std::optional<std::string> content;
  std::optional<std::vector<NodePayload>> nodes;
  std::optional<std::vector<EdgePayload>> edges;
  std::optional<std::vector<VariablePayload>> local_variables;
};

// What the editor plug-in posts for one Blueprint asset.
struct BlueprintPayload {
  std::string project;
  std::string blueprint;
  std::optional<std::string> blueprint_path;
  std::vector<FunctionPayload> functions;
  std::optional<std::vector<VariablePayload>> variables;
  // Read so that a wrong type is refused; never stored.
  std::optional<std::map<std::string, std::string>> collision_channels;
  std::optional<std::vector<json>> widget_tree;
  std::optional<std::string> asset_type;
  std::optional<std::vector<json>> columns;
  std::optional<std::vector<json>> rows;
  std::optional<std::vector<json>> fields;
  std::optional<std::vector<json>> values;
};

// Reads a posted body in one forward pass: the whole payload, or an Error whose message ends
// with " at line L column C", where the reading stopped.
BlueprintPayload read_blueprint_payload(std::string_view body);

}  // namespace wv
