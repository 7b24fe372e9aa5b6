#include "lib/json.h"

#include <algorithm>
#include <set>

namespace wv {
namespace {

constexpr std::size_t kMaxDepth = 128;

// Refuses nesting at the depth limit while nlohmann builds the value, and notes repeated keys
// when asked.
class DepthLimitedSax : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<json>;
  explicit DepthLimitedSax(json& root) : Base(root, true) {}

  bool start_object(std::size_t n) {
    if (++depth_ >= kMaxDepth) return too_deep();
    if (repeated_) open_.push_back({});
    return Base::start_object(n);
  }
  bool end_object() {
    --depth_;
    if (repeated_) open_.pop_back();
    return Base::end_object();
  }
  bool start_array(std::size_t n) {
    if (++depth_ >= kMaxDepth) return too_deep();
    if (repeated_) open_.push_back({{}, "[]"});
    return Base::start_array(n);
  }
  bool end_array() {
    --depth_;
    if (repeated_) open_.pop_back();
    return Base::end_array();
  }
  // Repeated keys are looked for only when asked; the big bodies of the plug-in do not pay.
  void track_repeated(std::vector<KeyPath>* repeated) { repeated_ = repeated; }

  bool key(std::string& name) {
    if (repeated_ && !open_.empty()) {
      Container& object = open_.back();
      if (!object.keys.insert(name).second) {
        KeyPath path;
        for (std::size_t i = 0; i + 1 < open_.size(); ++i) path.push_back(open_[i].current);
        path.push_back(name);
        repeated_->push_back(std::move(path));
      }
      object.current = name;
    }
    return Base::key(name);
  }

  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& ex) {
    message_ = ex.what();
    position_ = position;
    (void)token;
    return false;
  }

  const std::string& message() const { return message_; }
  // Where a syntax error stopped the reading; none for a refused depth.
  std::optional<std::size_t> position() const { return position_; }

 private:
  bool too_deep() {
    message_ = "recursion limit exceeded";
    return false;
  }

  struct Container {
    std::set<std::string> keys;  // an object's keys so far
    std::string current;         // the key being read, or "[]" in an array
  };

  std::size_t depth_ = 0;
  std::vector<KeyPath>* repeated_ = nullptr;
  std::vector<Container> open_;
  std::string message_;
  std::optional<std::size_t> position_;
};

// The parser's own words without its "[json.exception...] parse error at line L, column C: "
// lead, followed by the line and column of the byte offset where it stopped.
std::string with_position(std::string_view text, std::string_view message, std::size_t offset) {
  const std::size_t lead = message.find(": ");
  if (message.starts_with("[json.exception") && lead != std::string_view::npos) {
    message.remove_prefix(lead + 2);
  }
  const std::string_view read = text.substr(0, std::min(offset, text.size()));
  std::size_t line = 1;
  for (char c : read) line += c == '\n';
  const std::size_t line_start = read.rfind('\n');
  const std::size_t column =
      line_start == std::string_view::npos ? read.size() : read.size() - line_start - 1;
  return wv::format("{} at line {} column {}", message, line, column);
}

}  // namespace

std::string to_json_text(const ojson& value) {
  return value.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

std::string to_json_text(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {

// Throws Error with the parser's message, followed by where it stopped when `positioned`.
json parse(std::string_view text, std::vector<KeyPath>* repeated, bool positioned) {
  json root;
  DepthLimitedSax sax(root);
  sax.track_repeated(repeated);
  if (!json::sax_parse(text, &sax) || root.is_discarded()) {
    const std::string message = sax.message().empty() ? "invalid JSON" : sax.message();
    throw Error(positioned && sax.position() ? with_position(text, message, *sax.position())
                                             : message);
  }
  return root;
}

}  // namespace

json parse_json(std::string_view text) { return parse(text, nullptr, false); }

json parse_json(std::string_view text, std::vector<KeyPath>& repeated) {
  return parse(text, &repeated, false);
}

json parse_json_document(std::string_view text) { return parse(text, nullptr, true); }

std::string describe_unexpected(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return wv::format("boolean `{}`", value.get<bool>() ? "true" : "false");
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return wv::format("integer `{}`", value.dump());
    case json::value_t::number_float:
      return wv::format("floating point `{}`", value.dump());
    case json::value_t::string:
      return wv::format("string {}", value.dump(-1, ' ', false, json::error_handler_t::replace));
    case json::value_t::array:
      return "sequence";
    default:
      return "map";
  }
}

}  // namespace wv
