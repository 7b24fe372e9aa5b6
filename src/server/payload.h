#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wv {

// A payload is read twice. The first reading checks the whole body and keeps only where its lists
// lie; the writing reads each list again, one record at a time. A Blueprint of any size thus
// costs little more than its body. Offsets are 32-bit: the server takes at most 50 MiB.

// Where a text lies in the body: the bytes between its quotes, and whether they hold escapes.
// It is decoded only when it is written.
struct Text {
  std::uint32_t offset = 0;
  std::uint32_t size : 31 = 0;
  std::uint32_t escaped : 1 = 0;
};

// Where a JSON list lies in the body, brackets included.
struct Span {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// A list of records of type T, checked, kept as where it lies.
template <class T>
struct Records {
  Span span;
};

// One variable of a Blueprint or one local variable of a function.
struct VariablePayload {
  Text name;
  Text type;
  std::optional<Text> default_value;
  std::optional<Text> category;
};

// The pin's links and hidden flag are checked, not kept.
struct PinPayload {
  Text id;
  Text name;
  Text direction;
  Text pin_type;
  std::optional<Text> sub_type;
  std::optional<Text> default_value;
};

// The edge's node ids are checked, not kept.
struct EdgePayload {
  Text from_pin;
  Text to_pin;
};

// A node's properties object, and its "class_path" member when that is a text.
struct NodeProperties {
  Span object;
  std::optional<Text> class_path;
};

struct NodePayload {
  Text id;
  Text node_type;
  Text name;
  double x = 0;
  double y = 0;
  std::vector<PinPayload> pins;
  std::optional<NodeProperties> properties;
};

struct FunctionPayload {
  Text name;
  std::optional<Text> content;
  std::optional<Records<NodePayload>> nodes;
  std::optional<Records<EdgePayload>> edges;
  std::optional<Records<VariablePayload>> local_variables;
};

// A text of the payload ready to bind: a view of the body, or the decoded copy of a text that
// was written with escapes.
class TextValue {
 public:
  explicit TextValue(std::string_view view) : view_(view) {}
  explicit TextValue(std::string decoded) : decoded_(std::move(decoded)), owned_(true) {}
  operator std::string_view() const { return owned_ ? std::string_view(decoded_) : view_; }

 private:
  std::string_view view_;
  std::string decoded_;
  bool owned_ = false;
};

// What the editor plug-in posts for one Blueprint asset; its collision channels are checked, not
// kept. It points into the body it was read from, which must outlive it.
struct BlueprintPayload {
  std::string_view body;
  // Whether the quick reader took the body; its lists are then read again the same way.
  bool quick = true;
  std::string project;
  std::string blueprint;
  std::optional<std::string> blueprint_path;
  std::deque<FunctionPayload> functions;
  std::optional<Records<VariablePayload>> variables;
  std::optional<Span> widget_tree;
  std::optional<std::string> asset_type;
  std::optional<Span> columns;
  std::optional<Span> rows;
  std::optional<Span> fields;
  std::optional<Span> values;

  TextValue text(Text text) const;
  std::optional<TextValue> text(const std::optional<Text>& text) const;
  std::string_view raw(Span span) const { return body.substr(span.offset, span.size); }
};

// Reads a posted body in one forward pass: the whole payload, or an Error whose message ends
// with " at line L column C", where the reading stopped.
BlueprintPayload read_blueprint_payload(std::string_view body);

// Calls `visit` with each record of a list of the payload, in order, one at a time; what `visit`
// throws ends the reading and comes out unchanged.
void for_each_record(const BlueprintPayload& payload, Records<NodePayload> list,
                     const std::function<void(const NodePayload&)>& visit);
void for_each_record(const BlueprintPayload& payload, Records<EdgePayload> list,
                     const std::function<void(const EdgePayload&)>& visit);
void for_each_record(const BlueprintPayload& payload, Records<VariablePayload> list,
                     const std::function<void(const VariablePayload&)>& visit);

// One element of `fields` or `values`, read by key, a repeated key keeping its last value; each
// member is set only when it holds a value of the kind named.
struct AssetEntry {
  std::optional<std::string> name;
  std::optional<std::string> type;
  bool has_default = false;
  std::optional<std::string> default_text;
  std::optional<std::string> value_text;
  std::optional<double> value_number;
};

// Calls `visit` with each element of the list that is an object, in order, one at a time; what
// `visit` throws comes out unchanged.
void for_each_asset_entry(const BlueprintPayload& payload, Span list,
                          const std::function<void(const AssetEntry&)>& visit);

}  // namespace wv
