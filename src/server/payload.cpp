#include "server/payload.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <memory>
#include <tuple>
#include <type_traits>

#include "lib/error.h"
#include "lib/format.h"

namespace wv {
namespace {

// The reader follows the body event by event, so the failure it reports is the first one in the
// text; no whole document is built and checked afterwards.

template <class Record, class T>
struct PayloadField {
  std::string_view key;
  std::string_view alias;
  T Record::*member;
};

template <class Record, class T>
constexpr PayloadField<Record, T> payload_field(std::string_view key, T Record::*member,
                                                std::string_view alias = {}) {
  return {key, alias, member};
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
                      payload_field("linked_to", &PinPayload::linked_to),
                      payload_field("hidden", &PinPayload::hidden)};
  }
};

template <>
struct RecordDef<EdgePayload> {
  static constexpr std::string_view kName = "EdgePayload";
  static constexpr auto fields() {
    return std::tuple{payload_field("from_node", &EdgePayload::from_node),
                      payload_field("from_pin", &EdgePayload::from_pin),
                      payload_field("to_node", &EdgePayload::to_node),
                      payload_field("to_pin", &EdgePayload::to_pin)};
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
                      payload_field("collision_channels", &BlueprintPayload::collision_channels),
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

[[noreturn]] void wrong_container(std::string_view found, std::string_view expected) {
  throw Error(wv::format("invalid type: {}, expected {}", found, expected));
}

class Parser;

// One open array or object: the events of the values inside it come here.
class Frame {
 public:
  virtual ~Frame() = default;
  virtual void key(Parser&, std::string&) {}
  virtual void scalar(Parser& parser, json&& value) = 0;
  virtual void open_object(Parser& parser) = 0;
  virtual void open_array(Parser& parser) = 0;
  // The closing bracket; the frame is dropped right after.
  virtual void close() {}
};

class Parser {
 public:
  Parser(std::string_view text, const char* const& cursor) : text_(text), cursor_(cursor) {}

  void push(std::unique_ptr<Frame> frame) { stack_.push_back(std::move(frame)); }
  const std::string& message() const { return message_; }

  // The SAX events of nlohmann's parser.
  bool null() { return scalar(json(nullptr)); }
  bool boolean(bool value) { return scalar(json(value)); }
  bool number_integer(std::int64_t value) { return number(json(value)); }
  bool number_unsigned(std::uint64_t value) { return number(json(value)); }
  // nlohmann reports a number too large for a double as a parse error of its own.
  bool number_float(double value, const std::string&) { return number(json(value)); }
  bool string(std::string& value) { return scalar(json(std::move(value))); }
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

  void set_root(std::unique_ptr<Frame> root) { stack_.push_back(std::move(root)); }

 private:
  Frame& top() { return *stack_.back(); }

  bool scalar(json&& value) {
    after_number_ = false;
    return guarded([&] { top().scalar(*this, std::move(value)); });
  }

  // The lexer has read one character past a number to see where it ends.
  bool number(json&& value) {
    return guarded([&] {
      after_number_ = true;
      top().scalar(*this, std::move(value));
    });
  }

  bool close() {
    after_number_ = false;
    return guarded([&] {
      top().close();
      stack_.pop_back();
      --depth_;
    });
  }

  void enter() {
    after_number_ = false;
    if (++depth_ >= 128) throw Error("recursion limit exceeded");
  }

  template <class Step>
  bool guarded(Step&& step) {
    try {
      step();
      return true;
    } catch (const Error& e) {
      return fail(e.message);
    }
  }

  bool fail(std::string_view message) {
    std::size_t offset = static_cast<std::size_t>(cursor_ - text_.data());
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
  std::vector<std::unique_ptr<Frame>> stack_;
  std::size_t depth_ = 0;
  bool after_number_ = false;
  std::string message_;
};

// How one value of type T is taken from the events: a scalar, or the opening of an object or
// array, which pushes the frame that reads its inside.
template <class T>
struct Accept;

template <>
struct Accept<std::string> {
  static void scalar(Parser&, std::string& out, json&& value) {
    if (!value.is_string()) invalid_type(value, "a string");
    out = std::move(value.get_ref<std::string&>());
  }
  static void object(Parser&, std::string&) { wrong_container("map", "a string"); }
  static void array(Parser&, std::string&) { wrong_container("sequence", "a string"); }
};

template <>
struct Accept<double> {
  static void scalar(Parser&, double& out, json&& value) {
    if (!value.is_number()) invalid_type(value, "f64");
    out = value.get<double>();
  }
  static void object(Parser&, double&) { wrong_container("map", "f64"); }
  static void array(Parser&, double&) { wrong_container("sequence", "f64"); }
};

template <>
struct Accept<bool> {
  static void scalar(Parser&, bool& out, json&& value) {
    if (!value.is_boolean()) invalid_type(value, "a boolean");
    out = value.get<bool>();
  }
  static void object(Parser&, bool&) { wrong_container("map", "a boolean"); }
  static void array(Parser&, bool&) { wrong_container("sequence", "a boolean"); }
};

class SkipFrame : public Frame {
 public:
  void scalar(Parser&, json&&) override {}
  void open_object(Parser& parser) override { parser.push(std::make_unique<SkipFrame>()); }
  void open_array(Parser& parser) override { parser.push(std::make_unique<SkipFrame>()); }
};

// Any JSON value, kept whole: objects with sorted keys, a repeated key keeping its last value.
template <>
struct Accept<json> {
  static void scalar(Parser&, json& out, json&& value) { out = std::move(value); }
  static void object(Parser& parser, json& out);
  static void array(Parser& parser, json& out);
};

class AnyObjectFrame : public Frame {
 public:
  explicit AnyObjectFrame(json& out) : out_(out) {}
  void key(Parser&, std::string& key) override { pending_ = std::move(key); }
  void scalar(Parser& parser, json&& value) override {
    Accept<json>::scalar(parser, out_[pending_], std::move(value));
  }
  void open_object(Parser& parser) override { Accept<json>::object(parser, out_[pending_]); }
  void open_array(Parser& parser) override { Accept<json>::array(parser, out_[pending_]); }

 private:
  json& out_;
  std::string pending_;
};

class AnyArrayFrame : public Frame {
 public:
  explicit AnyArrayFrame(json& out) : out_(out) {}
  void scalar(Parser&, json&& value) override { out_.push_back(std::move(value)); }
  void open_object(Parser& parser) override {
    out_.push_back(nullptr);
    Accept<json>::object(parser, out_.back());
  }
  void open_array(Parser& parser) override {
    out_.push_back(nullptr);
    Accept<json>::array(parser, out_.back());
  }

 private:
  json& out_;
};

void Accept<json>::object(Parser& parser, json& out) {
  out = json::object();
  parser.push(std::make_unique<AnyObjectFrame>(out));
}

void Accept<json>::array(Parser& parser, json& out) {
  out = json::array();
  parser.push(std::make_unique<AnyArrayFrame>(out));
}

// Absent and null are the same for an optional field.
template <class T>
struct Accept<std::optional<T>> {
  static void scalar(Parser& parser, std::optional<T>& out, json&& value) {
    if (value.is_null()) {
      out.reset();
      return;
    }
    Accept<T>::scalar(parser, out.emplace(), std::move(value));
  }
  static void object(Parser& parser, std::optional<T>& out) {
    Accept<T>::object(parser, out.emplace());
  }
  static void array(Parser& parser, std::optional<T>& out) {
    Accept<T>::array(parser, out.emplace());
  }
};

// Each element is finished before the next is added, so a reference to the last stays valid
// while its frame reads it.
template <class T>
class ListFrame : public Frame {
 public:
  explicit ListFrame(std::vector<T>& out) : out_(out) {}
  void scalar(Parser& parser, json&& value) override {
    Accept<T>::scalar(parser, out_.emplace_back(), std::move(value));
  }
  void open_object(Parser& parser) override { Accept<T>::object(parser, out_.emplace_back()); }
  void open_array(Parser& parser) override { Accept<T>::array(parser, out_.emplace_back()); }

 private:
  std::vector<T>& out_;
};

template <class T>
struct Accept<std::vector<T>> {
  static void scalar(Parser&, std::vector<T>&, json&& value) { invalid_type(value, "a sequence"); }
  static void object(Parser&, std::vector<T>&) { wrong_container("map", "a sequence"); }
  static void array(Parser& parser, std::vector<T>& out) {
    out.clear();
    parser.push(std::make_unique<ListFrame<T>>(out));
  }
};

// A repeated key keeps its last value.
template <class T>
class MapFrame : public Frame {
 public:
  explicit MapFrame(std::map<std::string, T>& out) : out_(out) {}
  void key(Parser&, std::string& key) override { pending_ = std::move(key); }
  void scalar(Parser& parser, json&& value) override {
    Accept<T>::scalar(parser, slot(), std::move(value));
  }
  void open_object(Parser& parser) override { Accept<T>::object(parser, slot()); }
  void open_array(Parser& parser) override { Accept<T>::array(parser, slot()); }

 private:
  T& slot() {
    T& value = out_[pending_];
    value = T{};
    return value;
  }

  std::map<std::string, T>& out_;
  std::string pending_;
};

template <class T>
struct Accept<std::map<std::string, T>> {
  static void scalar(Parser&, std::map<std::string, T>&, json&& value) {
    invalid_type(value, "a map");
  }
  static void object(Parser& parser, std::map<std::string, T>& out) {
    out.clear();
    parser.push(std::make_unique<MapFrame<T>>(out));
  }
  static void array(Parser&, std::map<std::string, T>&) { wrong_container("sequence", "a map"); }
};

template <class T>
inline constexpr bool kOptional = false;
template <class T>
inline constexpr bool kOptional<std::optional<T>> = true;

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
  void scalar(Parser& parser, json&& value) override {
    if (pending_ == kFieldCount<R>) return;
    visit_field<R>(pending_, [&](const auto& f) {
      using T = std::remove_cvref_t<decltype(out_.*(f.member))>;
      Accept<T>::scalar(parser, out_.*(f.member), std::move(value));
    });
  }
  void open_object(Parser& parser) override {
    if (pending_ == kFieldCount<R>) return parser.push(std::make_unique<SkipFrame>());
    visit_field<R>(pending_, [&](const auto& f) {
      using T = std::remove_cvref_t<decltype(out_.*(f.member))>;
      Accept<T>::object(parser, out_.*(f.member));
    });
  }
  void open_array(Parser& parser) override {
    if (pending_ == kFieldCount<R>) return parser.push(std::make_unique<SkipFrame>());
    visit_field<R>(pending_, [&](const auto& f) {
      using T = std::remove_cvref_t<decltype(out_.*(f.member))>;
      Accept<T>::array(parser, out_.*(f.member));
    });
  }
  // The first required field that never came, in declared order.
  void close() override {
    std::size_t i = 0;
    std::apply([&](const auto&... f) { (check_present(f, i++), ...); }, kFields<R>);
  }

 private:
  template <class F>
  void check_present(const F& f, std::size_t index) const {
    using T = std::remove_cvref_t<decltype(out_.*(f.member))>;
    if (!kOptional<T> && !(seen_ & (1u << index))) {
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

  void scalar(Parser& parser, json&& value) override {
    visit_field<R>(next(), [&](const auto& f) {
      using T = std::remove_cvref_t<decltype(out_.*(f.member))>;
      Accept<T>::scalar(parser, out_.*(f.member), std::move(value));
    });
  }
  void open_object(Parser& parser) override {
    visit_field<R>(next(), [&](const auto& f) {
      using T = std::remove_cvref_t<decltype(out_.*(f.member))>;
      Accept<T>::object(parser, out_.*(f.member));
    });
  }
  void open_array(Parser& parser) override {
    visit_field<R>(next(), [&](const auto& f) {
      using T = std::remove_cvref_t<decltype(out_.*(f.member))>;
      Accept<T>::array(parser, out_.*(f.member));
    });
  }
  void close() override {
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
  static void scalar(Parser&, R&, json&& value) {
    invalid_type(value, wv::format("struct {}", RecordDef<R>::kName));
  }
  static void object(Parser& parser, R& out) {
    parser.push(std::make_unique<RecordObjectFrame<R>>(out));
  }
  static void array(Parser& parser, R& out) {
    parser.push(std::make_unique<RecordArrayFrame<R>>(out));
  }
};

// The outermost value: the payload itself.
class RootFrame : public Frame {
 public:
  explicit RootFrame(BlueprintPayload& out) : out_(out) {}
  void scalar(Parser& parser, json&& value) override {
    Accept<BlueprintPayload>::scalar(parser, out_, std::move(value));
  }
  void open_object(Parser& parser) override { Accept<BlueprintPayload>::object(parser, out_); }
  void open_array(Parser& parser) override { Accept<BlueprintPayload>::array(parser, out_); }

 private:
  BlueprintPayload& out_;
};

// A byte pointer that tells the parser how far the lexer has read, for the error positions.
class TrackingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* at, const char** cursor) : at_(at), cursor_(cursor) {}
  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    *cursor_ = ++at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** cursor_;
};

}  // namespace

BlueprintPayload read_blueprint_payload(std::string_view body) {
  // nlohmann skips a byte-order mark; a body that starts with one is not JSON.
  if (body.starts_with("\xEF\xBB\xBF")) throw Error("expected value at line 1 column 1");
  BlueprintPayload payload;
  const char* cursor = body.data();
  Parser parser(body, cursor);
  parser.set_root(std::make_unique<RootFrame>(payload));
  const TrackingIterator first(body.data(), &cursor);
  const TrackingIterator last(body.data() + body.size(), &cursor);
  if (!json::sax_parse(first, last, &parser)) throw Error(parser.message());
  return payload;
}

}  // namespace wv
