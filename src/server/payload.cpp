#include "server/payload.h"

#include <array>
#include <cctype>
#include <exception>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

#include "lib/error.h"
#include "lib/format.h"
#include "lib/json.h"
#include "lib/quick_json.h"

namespace wv {

namespace {

// The reader follows the body event by event, so the failure it reports is the first one in the
// text; no whole document is built and checked afterwards.

// Kinds that are read and checked, then dropped.
struct TextList {};  // a list of texts
struct TextMap {};   // an object whose values are texts

template <class Record, class T>
struct PayloadField {
  using Value = T;
  std::string_view key;
  std::string_view alias;
  T Record::*member;
};

// A field read and checked as T, then dropped.
template <class T>
struct CheckedField {
  using Value = T;
  std::string_view key;
  std::string_view alias;
};

template <class Record, class T>
constexpr PayloadField<Record, T> payload_field(std::string_view key, T Record::*member,
                                                std::string_view alias = {}) {
  return {key, alias, member};
}

template <class T>
constexpr CheckedField<T> checked_field(std::string_view key) {
  return {key, {}};
}

// Where a field's value goes: the record's member, or scratch for a field that is dropped.
template <class R, class T>
T& slot(R& out, const PayloadField<R, T>& f, T&) {
  return out.*(f.member);
}
template <class R, class T>
T& slot(R&, const CheckedField<T>&, T& scratch) {
  return scratch;
}

template <class Record>
struct RecordDef;

template <>
struct RecordDef<VariablePayload> {
  static constexpr std::string_view kName = "VariablePayload";
  static constexpr auto fields() {
    return std::tuple{payload_field("name", &VariablePayload::name),
                      payload_field("type", &VariablePayload::type, "var_type"),
                      payload_field("default", &VariablePayload::default_value, "default_value"),
                      payload_field("category", &VariablePayload::category)};
  }
};

template <>
struct RecordDef<PinPayload> {
  static constexpr std::string_view kName = "PinPayload";
  static constexpr auto fields() {
    return std::tuple{payload_field("id", &PinPayload::id),
                      payload_field("name", &PinPayload::name),
                      payload_field("direction", &PinPayload::direction),
                      payload_field("pin_type", &PinPayload::pin_type),
                      payload_field("sub_type", &PinPayload::sub_type),
                      payload_field("default_value", &PinPayload::default_value, "default_val"),
                      checked_field<std::optional<TextList>>("linked_to"),
                      checked_field<std::optional<bool>>("hidden")};
  }
};

template <>
struct RecordDef<EdgePayload> {
  static constexpr std::string_view kName = "EdgePayload";
  static constexpr auto fields() {
    return std::tuple{
        checked_field<Text>("from_node"), payload_field("from_pin", &EdgePayload::from_pin),
        checked_field<Text>("to_node"), payload_field("to_pin", &EdgePayload::to_pin)};
  }
};

template <>
struct RecordDef<NodePayload> {
  static constexpr std::string_view kName = "NodePayload";
  static constexpr auto fields() {
    return std::tuple{payload_field("id", &NodePayload::id),
                      payload_field("node_type", &NodePayload::node_type),
                      payload_field("name", &NodePayload::name),
                      payload_field("x", &NodePayload::x),
                      payload_field("y", &NodePayload::y),
                      payload_field("pins", &NodePayload::pins),
                      payload_field("properties", &NodePayload::properties)};
  }
};

template <>
struct RecordDef<FunctionPayload> {
  static constexpr std::string_view kName = "FunctionPayload";
  static constexpr auto fields() {
    return std::tuple{payload_field("name", &FunctionPayload::name),
                      payload_field("content", &FunctionPayload::content),
                      payload_field("nodes", &FunctionPayload::nodes),
                      payload_field("edges", &FunctionPayload::edges),
                      payload_field("local_variables", &FunctionPayload::local_variables)};
  }
};

template <>
struct RecordDef<BlueprintPayload> {
  static constexpr std::string_view kName = "BlueprintPayload";
  static constexpr auto fields() {
    return std::tuple{payload_field("project", &BlueprintPayload::project),
                      payload_field("blueprint", &BlueprintPayload::blueprint),
                      payload_field("blueprint_path", &BlueprintPayload::blueprint_path),
                      payload_field("functions", &BlueprintPayload::functions),
                      payload_field("variables", &BlueprintPayload::variables),
                      checked_field<std::optional<TextMap>>("collision_channels"),
                      payload_field("widget_tree", &BlueprintPayload::widget_tree),
                      payload_field("asset_type", &BlueprintPayload::asset_type),
                      payload_field("columns", &BlueprintPayload::columns),
                      payload_field("rows", &BlueprintPayload::rows),
                      payload_field("fields", &BlueprintPayload::fields),
                      payload_field("values", &BlueprintPayload::values)};
  }
};

template <class T>
concept Record = requires {
  RecordDef<T>::kName;
};

template <Record R>
inline constexpr auto kFields = RecordDef<R>::fields();

template <Record R>
inline constexpr std::size_t kFieldCount = std::tuple_size_v<decltype(kFields<R>)>;

// Calls `visit` with the field at `index` of the record's declared order.
template <Record R, class Visit>
void visit_field(std::size_t index, Visit&& visit) {
  std::size_t i = 0;
  std::apply([&](const auto&... f) { ((i++ == index ? visit(f) : void()), ...); }, kFields<R>);
}

// Each field's key and alias, in declared order.
template <Record R>
inline constexpr auto kKeys = std::apply(
    [](const auto&... f) {
      return std::array<std::pair<std::string_view, std::string_view>, sizeof...(f)>{
          {{f.key, f.alias}...}};
    },
    kFields<R>);

// The field's position, by its key or its alias; the field count for a key the record lacks.
template <Record R>
std::size_t field_index(std::string_view key) {
  for (std::size_t i = 0; i < kKeys<R>.size(); ++i) {
    const auto& [main, alias] = kKeys<R>[i];
    if (key == main || (!alias.empty() && key == alias)) return i;
  }
  return kFieldCount<R>;
}

// One scalar of the text; a text also with where it lies in the body.
struct Scalar {
  json::value_t kind = json::value_t::null;
  bool flag = false;
  std::int64_t integer = 0;
  std::uint64_t natural = 0;
  double real = 0;
  std::string* text = nullptr;
  Text where{};

  bool is_null() const { return kind == json::value_t::null; }
  bool is_text() const { return kind == json::value_t::string; }
  bool is_number() const {
    return kind == json::value_t::number_integer || kind == json::value_t::number_unsigned ||
           kind == json::value_t::number_float;
  }
  double number() const {
    if (kind == json::value_t::number_integer) return static_cast<double>(integer);
    if (kind == json::value_t::number_unsigned) return static_cast<double>(natural);
    return real;
  }
  // The value as the reader's messages name it.
  json value() const {
    switch (kind) {
      case json::value_t::boolean:
        return flag;
      case json::value_t::number_integer:
        return integer;
      case json::value_t::number_unsigned:
        return natural;
      case json::value_t::number_float:
        return real;
      case json::value_t::string:
        return *text;
      default:
        return nullptr;
    }
  }
};

[[noreturn]] void refuse(const Scalar& value, std::string_view expected) {
  invalid_type(value.value(), expected);
}

[[noreturn]] void wrong_container(std::string_view found, std::string_view expected) {
  throw Error(wv::format("invalid type: {}, expected {}", found, expected));
}

class Parser;

// One open array or object: the events of the values inside it come here.
class Frame {
 public:
  virtual ~Frame() = default;
  virtual void key(Parser&, std::string&) {}
  virtual void scalar(Parser& parser, Scalar& value) = 0;
  virtual void open_object(Parser& parser) = 0;
  virtual void open_array(Parser& parser) = 0;
  // The closing bracket; the frame is dropped right after.
  virtual void close(Parser&) {}
  // A value opened inside this frame has closed.
  virtual void child_closed(Parser&) {}
};

// What a visit throws passes through the reader unchanged.
struct Stop {
  std::exception_ptr failure;
};

template <class T>
void deliver(const std::function<void(const T&)>& visit, const T& value) {
  try {
    visit(value);
  } catch (...) {
    throw Stop{std::current_exception()};
  }
}

class Parser {
 public:
  // `cursor` moves within `text` from `start` on.
  Parser(std::string_view text, const char* const& cursor, std::size_t start)
      : text_(text), cursor_(cursor), mark_(start) {}

  void push(std::unique_ptr<Frame> frame) { stack_.push_back(std::move(frame)); }
  const std::string& message() const { return message_; }
  // How many bytes the lexer has read.
  std::uint32_t offset() const { return static_cast<std::uint32_t>(cursor_ - text_.data()); }

  // The SAX events of nlohmann's parser.
  bool null() { return scalar(Scalar{}); }
  bool boolean(bool value) { return scalar(Scalar{.kind = json::value_t::boolean, .flag = value}); }
  bool number_integer(std::int64_t value) {
    return number(Scalar{.kind = json::value_t::number_integer, .integer = value});
  }
  bool number_unsigned(std::uint64_t value) {
    return number(Scalar{.kind = json::value_t::number_unsigned, .natural = value});
  }
  // nlohmann reports a number too large for a double as a parse error of its own.
  bool number_float(double value, const std::string&) {
    return number(Scalar{.kind = json::value_t::number_float, .real = value});
  }
  bool string(std::string& value) {
    return scalar(
        Scalar{.kind = json::value_t::string, .text = &value, .where = last_text(value.size())});
  }
  // Only binary formats produce this event, never JSON text.
  bool binary(json::binary_t&) { return fail("expected value"); }
  bool start_object(std::size_t) {
    return guarded([&] {
      enter();
      top().open_object(*this);
    });
  }
  bool key(std::string& key) {
    return guarded([&] { top().key(*this, key); });
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) {
    return guarded([&] {
      enter();
      top().open_array(*this);
    });
  }
  bool end_array() { return close(); }
  bool parse_error(std::size_t offset, const std::string&,
                   const nlohmann::detail::exception& error) {
    offset = std::min(offset, text_.size());
    message_ = with_position(syntax_message(error.what(), offset), offset);
    return false;
  }

 private:
  Frame& top() { return *stack_.back(); }

  bool scalar(Scalar value) {
    after_number_ = false;
    return guarded([&] { top().scalar(*this, value); });
  }

  // The lexer has read one character past a number to see where it ends.
  bool number(Scalar value) {
    return guarded([&] {
      after_number_ = true;
      top().scalar(*this, value);
    });
  }

  bool close() {
    after_number_ = false;
    return guarded([&] {
      top().close(*this);
      stack_.pop_back();
      --depth_;
      if (!stack_.empty()) top().child_closed(*this);
    });
  }

  void enter() {
    after_number_ = false;
    if (++depth_ >= 128) throw Error("recursion limit exceeded");
  }

  // The text the lexer just read. Only white space, commas and colons lie between two events,
  // so it opens at the first quote after the previous one; its bytes outnumber its decoded
  // length exactly when it holds escapes.
  Text last_text(std::size_t decoded) const {
    const std::size_t open = text_.find('"', mark_);
    const std::size_t size = offset() - open - 2;
    return Text{.offset = static_cast<std::uint32_t>(open + 1),
                .size = static_cast<std::uint32_t>(size),
                .escaped = size != decoded};
  }

  template <class Step>
  bool guarded(Step&& step) {
    try {
      step();
      mark_ = offset();
      return true;
    } catch (const Error& e) {
      return fail(e.message);
    }
  }

  bool fail(std::string_view message) {
    std::size_t offset = this->offset();
    if (after_number_ && offset > 0 && offset <= text_.size() &&
        std::string_view("0123456789.eE+-").find(text_[offset - 1]) == std::string_view::npos) {
      --offset;
    }
    message_ = with_position(message, offset);
    return false;
  }

  // Line and column counted in bytes from 1, the column being where the reading stopped.
  std::string with_position(std::string_view message, std::size_t offset) const {
    const std::string_view read = text_.substr(0, offset);
    std::size_t line = 1;
    for (char c : read) line += c == '\n';
    const std::size_t line_start = read.rfind('\n');
    const std::size_t column =
        line_start == std::string_view::npos ? offset : offset - line_start - 1;
    return wv::format("{} at line {} column {}", message, line, column);
  }

  // Whether the broken word that the lexer stopped in starts like true, false or null.
  bool literal_start(std::size_t offset) const {
    const auto letter = [&](std::size_t i) {
      return std::isalpha(static_cast<unsigned char>(text_[i]));
    };
    std::size_t start = offset;
    if (start > 0 && !letter(start - 1)) --start;
    while (start > 0 && letter(start - 1)) --start;
    return start < text_.size() &&
           std::string_view("tfn").find(text_[start]) != std::string_view::npos;
  }

  // nlohmann's syntax errors, in the wording of the 422 answers.
  std::string syntax_message(std::string_view what, std::size_t offset) const {
    const auto has = [&](std::string_view part) {
      return what.find(part) != std::string_view::npos;
    };
    if (has("missing closing quote")) return "EOF while parsing a string";
    if (has("control character"))
      return "control character (\\u0000-\\u001F) found while parsing a string";
    if (has("ill-formed UTF-8") || has("surrogate")) return "invalid unicode code point";
    if (has("invalid string")) return "invalid escape";
    if (has("unexpected end of input")) {
      if (has("while parsing object")) return "EOF while parsing an object";
      if (has("while parsing array")) return "EOF while parsing a list";
      return "EOF while parsing a value";
    }
    if (has("invalid number")) return "invalid number";
    if (has("number overflow")) return "number out of range";
    if (has("expected end of input")) return "trailing characters";
    if (has("invalid literal")) return literal_start(offset) ? "expected ident" : "expected value";
    if (has("while parsing object separator")) return "expected `:`";
    if (has("while parsing object key")) {
      return has("unexpected '}'") ? "trailing comma" : "key must be a string";
    }
    if (has("while parsing object")) return "expected `,` or `}`";
    if (has("while parsing array")) return "expected `,` or `]`";
    if (has("unexpected ']'") && depth_ > 0) return "trailing comma";
    return "expected value";
  }

  std::string_view text_;
  const char* const& cursor_;
  std::size_t mark_;  // where the lexer was after the previous event
  std::vector<std::unique_ptr<Frame>> stack_;
  std::size_t depth_ = 0;
  bool after_number_ = false;
  std::string message_;
};

// How one value of type T is taken from the events: a scalar, or the opening of an object or
// array, which pushes the frame that reads its inside.
template <class T>
struct Accept;

// A value that must be a scalar of one kind.
template <class T>
struct ScalarAccept {
  static void object(Parser&, T&) { wrong_container("map", Accept<T>::kExpected); }
  static void array(Parser&, T&) { wrong_container("sequence", Accept<T>::kExpected); }
};

template <>
struct Accept<std::string> : ScalarAccept<std::string> {
  static constexpr std::string_view kExpected = "a string";
  static void scalar(Parser&, std::string& out, Scalar& value) {
    if (!value.is_text()) refuse(value, kExpected);
    out = std::move(*value.text);
  }
};

template <>
struct Accept<Text> : ScalarAccept<Text> {
  static constexpr std::string_view kExpected = "a string";
  static void scalar(Parser&, Text& out, Scalar& value) {
    if (!value.is_text()) refuse(value, kExpected);
    out = value.where;
  }
};

template <>
struct Accept<double> : ScalarAccept<double> {
  static constexpr std::string_view kExpected = "f64";
  static void scalar(Parser&, double& out, Scalar& value) {
    if (!value.is_number()) refuse(value, kExpected);
    out = value.number();
  }
};

template <>
struct Accept<bool> : ScalarAccept<bool> {
  static constexpr std::string_view kExpected = "a boolean";
  static void scalar(Parser&, bool& out, Scalar& value) {
    if (value.kind != json::value_t::boolean) refuse(value, kExpected);
    out = value.flag;
  }
};

// Whatever is inside: read over.
class SkipFrame : public Frame {
 public:
  void scalar(Parser&, Scalar&) override {}
  void open_object(Parser& parser) override { parser.push(std::make_unique<SkipFrame>()); }
  void open_array(Parser& parser) override { parser.push(std::make_unique<SkipFrame>()); }
};

// A list of any values, kept as where it lies.
class SpanFrame : public SkipFrame {
 public:
  explicit SpanFrame(Span& out) : out_(out) {}
  void close(Parser& parser) override { out_.size = parser.offset() - out_.offset; }

 private:
  Span& out_;
};

template <>
struct Accept<Span> {
  static void scalar(Parser&, Span&, Scalar& value) { refuse(value, "a sequence"); }
  static void object(Parser&, Span&) { wrong_container("map", "a sequence"); }
  static void array(Parser& parser, Span& out) {
    out.offset = parser.offset() - 1;
    parser.push(std::make_unique<SpanFrame>(out));
  }
};

// A node's properties: any values, kept as where they lie, and the "class_path" member, the last
// one when it repeats, when it is a text.
class PropertiesFrame : public Frame {
 public:
  explicit PropertiesFrame(NodeProperties& out) : out_(out) {}
  void key(Parser&, std::string& key) override { class_path_ = key == "class_path"; }
  void scalar(Parser&, Scalar& value) override {
    if (!class_path_) return;
    out_.class_path.reset();
    if (value.is_text()) out_.class_path = value.where;
  }
  void open_object(Parser& parser) override { skip(parser); }
  void open_array(Parser& parser) override { skip(parser); }
  void close(Parser& parser) override { out_.object.size = parser.offset() - out_.object.offset; }

 private:
  void skip(Parser& parser) {
    if (class_path_) out_.class_path.reset();
    parser.push(std::make_unique<SkipFrame>());
  }

  NodeProperties& out_;
  bool class_path_ = false;
};

template <>
struct Accept<NodeProperties> {
  static void scalar(Parser&, NodeProperties&, Scalar& value) { refuse(value, "a map"); }
  static void object(Parser& parser, NodeProperties& out) {
    out.object.offset = parser.offset() - 1;
    parser.push(std::make_unique<PropertiesFrame>(out));
  }
  static void array(Parser&, NodeProperties&) { wrong_container("sequence", "a map"); }
};

// Elements or member values that must each be a text.
class TextsFrame : public Frame {
 public:
  void scalar(Parser& parser, Scalar& value) override {
    Text text;
    Accept<Text>::scalar(parser, text, value);
  }
  void open_object(Parser& parser) override {
    Text text;
    Accept<Text>::object(parser, text);
  }
  void open_array(Parser& parser) override {
    Text text;
    Accept<Text>::array(parser, text);
  }
};

template <>
struct Accept<TextList> {
  static void scalar(Parser&, TextList&, Scalar& value) { refuse(value, "a sequence"); }
  static void object(Parser&, TextList&) { wrong_container("map", "a sequence"); }
  static void array(Parser& parser, TextList&) { parser.push(std::make_unique<TextsFrame>()); }
};

template <>
struct Accept<TextMap> {
  static void scalar(Parser&, TextMap&, Scalar& value) { refuse(value, "a map"); }
  static void object(Parser& parser, TextMap&) { parser.push(std::make_unique<TextsFrame>()); }
  static void array(Parser&, TextMap&) { wrong_container("sequence", "a map"); }
};

// Absent and null are the same for an optional field.
template <class T>
struct Accept<std::optional<T>> {
  static void scalar(Parser& parser, std::optional<T>& out, Scalar& value) {
    if (value.is_null()) {
      out.reset();
      return;
    }
    Accept<T>::scalar(parser, out.emplace(), value);
  }
  static void object(Parser& parser, std::optional<T>& out) {
    Accept<T>::object(parser, out.emplace());
  }
  static void array(Parser& parser, std::optional<T>& out) {
    Accept<T>::array(parser, out.emplace());
  }
};

// Each element is finished before the next is added, and adding at the end moves no element of
// a deque and no finished one of a vector, so a reference to the last stays valid while its frame
// reads it.
template <class List>
class ListFrame : public Frame {
 public:
  using T = typename List::value_type;
  explicit ListFrame(List& out) : out_(out) {}
  void scalar(Parser& parser, Scalar& value) override {
    Accept<T>::scalar(parser, out_.emplace_back(), value);
  }
  void open_object(Parser& parser) override { Accept<T>::object(parser, out_.emplace_back()); }
  void open_array(Parser& parser) override { Accept<T>::array(parser, out_.emplace_back()); }

 private:
  List& out_;
};

template <class List>
struct ListAccept {
  static void scalar(Parser&, List&, Scalar& value) { refuse(value, "a sequence"); }
  static void object(Parser&, List&) { wrong_container("map", "a sequence"); }
  static void array(Parser& parser, List& out) {
    out.clear();
    parser.push(std::make_unique<ListFrame<List>>(out));
  }
};

template <class T>
struct Accept<std::vector<T>> : ListAccept<std::vector<T>> {};
template <class T>
struct Accept<std::deque<T>> : ListAccept<std::deque<T>> {};

// A record read afresh; a node keeps the room of its pin list.
template <class T>
void clear_record(T& record) {
  record = T{};
}
void clear_record(NodePayload& node) {
  std::vector<PinPayload> pins = std::move(node.pins);
  pins.clear();
  node = NodePayload{};
  node.pins = std::move(pins);
}

// A list of records, each read into the same place and handed to `visit` when complete; the
// list's span is noted when asked for.
template <class T>
class RecordsFrame : public Frame {
 public:
  RecordsFrame(Span* span, const std::function<void(const T&)>* visit)
      : span_(span), visit_(visit) {}
  void scalar(Parser& parser, Scalar& value) override { Accept<T>::scalar(parser, record_, value); }
  void open_object(Parser& parser) override {
    clear_record(record_);
    Accept<T>::object(parser, record_);
  }
  void open_array(Parser& parser) override {
    clear_record(record_);
    Accept<T>::array(parser, record_);
  }
  void child_closed(Parser&) override {
    if (visit_) deliver(*visit_, record_);
  }
  void close(Parser& parser) override {
    if (span_) span_->size = parser.offset() - span_->offset;
  }

 private:
  Span* span_;
  const std::function<void(const T&)>* visit_;
  T record_;
};

template <class T>
struct Accept<Records<T>> {
  static void scalar(Parser&, Records<T>&, Scalar& value) { refuse(value, "a sequence"); }
  static void object(Parser&, Records<T>&) { wrong_container("map", "a sequence"); }
  static void array(Parser& parser, Records<T>& out) {
    out.span.offset = parser.offset() - 1;
    parser.push(std::make_unique<RecordsFrame<T>>(&out.span, nullptr));
  }
};

template <class T>
inline constexpr bool kOptional = false;
template <class T>
inline constexpr bool kOptional<std::optional<T>> = true;

// Hands one event to the field's reader, with the field's place or scratch.
template <Record R, class Event>
void to_field(R& out, std::size_t index, Event&& event) {
  visit_field<R>(index, [&](const auto& f) {
    using T = typename std::remove_cvref_t<decltype(f)>::Value;
    T scratch{};
    event(slot(out, f, scratch));
  });
}

// A record written as an object: its fields by key or alias, in any order, each at most once.
template <Record R>
class RecordObjectFrame : public Frame {
 public:
  explicit RecordObjectFrame(R& out) : out_(out) {}

  void key(Parser&, std::string& key) override {
    pending_ = field_index<R>(key);
    if (pending_ == kFieldCount<R>) return;
    const std::uint32_t bit = 1u << pending_;
    if (seen_ & bit) {
      visit_field<R>(pending_,
                     [](const auto& f) { throw Error(wv::format("duplicate field `{}`", f.key)); });
    }
    seen_ |= bit;
  }
  void scalar(Parser& parser, Scalar& value) override {
    if (pending_ == kFieldCount<R>) return;
    to_field(out_, pending_, [&]<class T>(T& target) { Accept<T>::scalar(parser, target, value); });
  }
  void open_object(Parser& parser) override {
    if (pending_ == kFieldCount<R>) return parser.push(std::make_unique<SkipFrame>());
    to_field(out_, pending_, [&]<class T>(T& target) { Accept<T>::object(parser, target); });
  }
  void open_array(Parser& parser) override {
    if (pending_ == kFieldCount<R>) return parser.push(std::make_unique<SkipFrame>());
    to_field(out_, pending_, [&]<class T>(T& target) { Accept<T>::array(parser, target); });
  }
  // The first required field that never came, in declared order.
  void close(Parser&) override {
    std::size_t i = 0;
    std::apply([&](const auto&... f) { (check_present(f, i++), ...); }, kFields<R>);
  }

 private:
  template <class F>
  void check_present(const F& f, std::size_t index) const {
    if (!kOptional<typename F::Value> && !(seen_ & (1u << index))) {
      throw Error(wv::format("missing field `{}`", f.key));
    }
  }

  R& out_;
  std::uint32_t seen_ = 0;
  std::size_t pending_ = kFieldCount<R>;
};

// A record written as the list of all its field values in declared order.
template <Record R>
class RecordArrayFrame : public Frame {
 public:
  explicit RecordArrayFrame(R& out) : out_(out) {}

  void scalar(Parser& parser, Scalar& value) override {
    to_field(out_, next(), [&]<class T>(T& target) { Accept<T>::scalar(parser, target, value); });
  }
  void open_object(Parser& parser) override {
    to_field(out_, next(), [&]<class T>(T& target) { Accept<T>::object(parser, target); });
  }
  void open_array(Parser& parser) override {
    to_field(out_, next(), [&]<class T>(T& target) { Accept<T>::array(parser, target); });
  }
  void close(Parser&) override {
    if (index_ < kFieldCount<R>) {
      throw Error(wv::format("invalid length {}, expected struct {} with {} elements", index_,
                             RecordDef<R>::kName, kFieldCount<R>));
    }
  }

 private:
  std::size_t next() {
    if (index_ == kFieldCount<R>) throw Error("trailing characters");
    return index_++;
  }

  R& out_;
  std::size_t index_ = 0;
};

template <Record R>
struct Accept<R> {
  static void scalar(Parser&, R&, Scalar& value) {
    refuse(value, wv::format("struct {}", RecordDef<R>::kName));
  }
  static void object(Parser& parser, R& out) {
    parser.push(std::make_unique<RecordObjectFrame<R>>(out));
  }
  static void array(Parser& parser, R& out) {
    parser.push(std::make_unique<RecordArrayFrame<R>>(out));
  }
};

// The outermost value, read as T.
template <class T>
class RootFrame : public Frame {
 public:
  explicit RootFrame(T& out) : out_(out) {}
  void scalar(Parser& parser, Scalar& value) override { Accept<T>::scalar(parser, out_, value); }
  void open_object(Parser& parser) override { Accept<T>::object(parser, out_); }
  void open_array(Parser& parser) override { Accept<T>::array(parser, out_); }

 private:
  T& out_;
};

// The list of records that the writing reads again.
template <class T>
class RecordStreamFrame : public SkipFrame {
 public:
  explicit RecordStreamFrame(const std::function<void(const T&)>& visit) : visit_(visit) {}
  void open_array(Parser& parser) override {
    parser.push(std::make_unique<RecordsFrame<T>>(nullptr, &visit_));
  }

 private:
  const std::function<void(const T&)>& visit_;
};

// One object element of `fields` or `values`: the members the ingestion reads, by key.
class AssetEntryFrame : public Frame {
 public:
  explicit AssetEntryFrame(const std::function<void(const AssetEntry&)>& visit) : visit_(visit) {}

  void key(Parser&, std::string& key) override {
    member_ = key == "name"      ? Member::kName
              : key == "type"    ? Member::kType
              : key == "default" ? Member::kDefault
              : key == "value"   ? Member::kValue
                                 : Member::kOther;
    if (member_ == Member::kDefault) entry_.has_default = true;
  }
  void scalar(Parser&, Scalar& value) override {
    const auto text = [&]() -> std::optional<std::string> {
      if (value.is_text()) return std::move(*value.text);
      return std::nullopt;
    };
    switch (member_) {
      case Member::kName:
        entry_.name = text();
        break;
      case Member::kType:
        entry_.type = text();
        break;
      case Member::kDefault:
        entry_.default_text = text();
        break;
      case Member::kValue:
        entry_.value_number =
            value.is_number() ? std::optional<double>(value.number()) : std::nullopt;
        entry_.value_text = text();
        break;
      case Member::kOther:
        break;
    }
  }
  void open_object(Parser& parser) override { skip(parser); }
  void open_array(Parser& parser) override { skip(parser); }
  void close(Parser&) override { deliver(visit_, entry_); }

 private:
  enum class Member { kName, kType, kDefault, kValue, kOther };

  // A list or object is neither a text nor a number.
  void skip(Parser& parser) {
    Scalar none;
    scalar(parser, none);
    parser.push(std::make_unique<SkipFrame>());
  }

  const std::function<void(const AssetEntry&)>& visit_;
  AssetEntry entry_;
  Member member_ = Member::kOther;
};

class AssetEntriesFrame : public SkipFrame {
 public:
  explicit AssetEntriesFrame(const std::function<void(const AssetEntry&)>& visit) : visit_(visit) {}
  void open_object(Parser& parser) override {
    parser.push(std::make_unique<AssetEntryFrame>(visit_));
  }

 private:
  const std::function<void(const AssetEntry&)>& visit_;
};

class AssetListFrame : public SkipFrame {
 public:
  explicit AssetListFrame(const std::function<void(const AssetEntry&)>& visit) : visit_(visit) {}
  void open_array(Parser& parser) override {
    parser.push(std::make_unique<AssetEntriesFrame>(visit_));
  }

 private:
  const std::function<void(const AssetEntry&)>& visit_;
};

// Runs the parser over `range` of the text with `root` taking the outermost value; throws Error
// with the message of the first failure, or what a visit threw. The quick reader goes first
// where `quick` allows; false when it could not decide, before or after delivering events.
bool parse(std::string_view text, Span range, std::unique_ptr<Frame> root, bool quick) {
  const char* const begin = text.data() + range.offset;
  const char* cursor = begin;
  Parser parser(text, cursor, range.offset);
  parser.push(std::move(root));
  try {
    if (quick) {
      switch (quick_sax_parse(begin, begin + range.size, cursor, parser)) {
        case QuickRead::done:
          return true;
        case QuickRead::stopped:
          throw Error(parser.message());
        case QuickRead::unsure:
          return false;
      }
    }
    const TrackingIterator first(begin, &cursor);
    const TrackingIterator last(begin + range.size, &cursor);
    if (!json::sax_parse(first, last, &parser)) throw Error(parser.message());
    return true;
  } catch (const Stop& stop) {
    std::rethrow_exception(stop.failure);
  }
}

// A list of a payload that the first reading checked: read the way that reading went.
void parse_checked(const BlueprintPayload& payload, Span range, std::unique_ptr<Frame> root) {
  if (!parse(payload.body, range, std::move(root), payload.quick)) {
    throw Error("the payload changed between its two readings");
  }
}

template <class T>
void stream(const BlueprintPayload& payload, Records<T> list,
            const std::function<void(const T&)>& visit) {
  parse_checked(payload, list.span, std::make_unique<RecordStreamFrame<T>>(visit));
}

// Takes the text out of one string literal.
class LiteralSax {
 public:
  std::string text;
  bool string(std::string& value) {
    text = std::move(value);
    return true;
  }
  bool null() { return false; }
  bool boolean(bool) { return false; }
  bool number_integer(std::int64_t) { return false; }
  bool number_unsigned(std::uint64_t) { return false; }
  bool number_float(double, const std::string&) { return false; }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return false; }
  bool key(std::string&) { return false; }
  bool end_object() { return false; }
  bool start_array(std::size_t) { return false; }
  bool end_array() { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }
};

}  // namespace

TextValue BlueprintPayload::text(Text text) const {
  if (!text.escaped) return TextValue(body.substr(text.offset, text.size));
  LiteralSax literal;
  json::sax_parse(body.substr(text.offset - 1, text.size + 2), &literal);
  return TextValue(std::move(literal.text));
}

std::optional<TextValue> BlueprintPayload::text(const std::optional<Text>& text) const {
  if (!text) return std::nullopt;
  return this->text(*text);
}

BlueprintPayload read_blueprint_payload(std::string_view body) {
  // nlohmann skips a byte-order mark; a body that starts with one is not JSON.
  if (body.starts_with("\xEF\xBB\xBF")) throw Error("expected value at line 1 column 1");
  const Span whole{0, static_cast<std::uint32_t>(body.size())};
  BlueprintPayload payload;
  payload.body = body;
  try {
    if (parse(body, whole, std::make_unique<RootFrame<BlueprintPayload>>(payload), true)) {
      return payload;
    }
  } catch (const Error&) {
    // Refused: read again below, so that the message and its position are the lexer's.
  }
  payload = BlueprintPayload{};
  payload.body = body;
  payload.quick = false;
  parse(body, whole, std::make_unique<RootFrame<BlueprintPayload>>(payload), false);
  return payload;
}

void for_each_record(const BlueprintPayload& payload, Records<NodePayload> list,
                     const std::function<void(const NodePayload&)>& visit) {
  stream(payload, list, visit);
}

void for_each_record(const BlueprintPayload& payload, Records<EdgePayload> list,
                     const std::function<void(const EdgePayload&)>& visit) {
  stream(payload, list, visit);
}

void for_each_record(const BlueprintPayload& payload, Records<VariablePayload> list,
                     const std::function<void(const VariablePayload&)>& visit) {
  stream(payload, list, visit);
}

void for_each_asset_entry(const BlueprintPayload& payload, Span list,
                          const std::function<void(const AssetEntry&)>& visit) {
  parse_checked(payload, list, std::make_unique<AssetListFrame>(visit));
}

}  // namespace wv
