#include "lib/json.h"

#include <algorithm>
#include <set>

#include "lib/quick_json.h"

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

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
  }
  out.append(text, plain);
  out += '"';
}

std::string to_json_text(const ojson& value) {
  return value.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

std::string to_json_text(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {

// Throws Error with the parser's message, followed by where it stopped when `positioned`.
// The quick reader takes valid JSON at a fraction of the lexer's cost, which a page call with a
// text of megabytes feels; whatever it is unsure of is read again by nlohmann from the start.
json parse(std::string_view text, std::vector<KeyPath>* repeated, bool positioned) {
  {
    json root;
    DepthLimitedSax sax(root);
    sax.track_repeated(repeated);
    const char* cursor = text.data();
    const std::size_t noted = repeated ? repeated->size() : 0;
    switch (quick_sax_parse(text.data(), text.data() + text.size(), cursor, sax)) {
      case QuickRead::done:
        return root;
      case QuickRead::stopped:
        throw Error(sax.message());
      case QuickRead::unsure:
        if (repeated) repeated->resize(noted);
        break;
    }
  }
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

namespace wv {
namespace {

// Writes the compact text of a value while nlohmann reads it, so no document is built. Objects
// come out with their keys sorted and a repeated key keeping its last value, as a parsed value
// writes them; an object whose keys arrive out of order is put in order when it closes.
class CompactWriter {
 public:
  explicit CompactWriter(std::string& out)
      : out_(out),
        serializer_(nlohmann::detail::output_adapter<char>(out), ' ',
                    json::error_handler_t::replace) {}

  bool null() { return number(nullptr); }
  bool boolean(bool value) { return number(value); }
  bool number_integer(std::int64_t value) { return number(value); }
  bool number_unsigned(std::uint64_t value) { return number(value); }
  bool number_float(double value, const std::string&) { return number(value); }
  bool string(std::string& value) {
    element();
    append_json_string(out_, value);
    return true;
  }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open('{', true); }
  bool start_array(std::size_t) { return open('[', false); }
  bool key(std::string& key) {
    Open& object = open_.back();
    if (members_.size() > object.first_member) {
      members_.back().end = offset();
      out_ += ',';
    }
    const std::uint32_t at = offset();
    append_json_string(out_, key);
    if (members_.size() > object.first_member &&
        !key_less(written_key(members_.back().start), written_key(at))) {
      object.ordered = false;
    }
    members_.push_back({at, 0});
    out_ += ':';
    return true;
  }
  bool end_object() {
    const Open& object = open_.back();
    if (members_.size() > object.first_member) members_.back().end = offset();
    if (!object.ordered) put_in_order(object);
    members_.resize(object.first_member);
    return close('}');
  }
  bool end_array() { return close(']'); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  struct Open {
    std::uint32_t start;  // where its bracket stands in the text
    bool object;
    std::size_t first_member;  // its first entry in members_
    std::size_t elements = 0;
    bool ordered = true;
  };
  struct Member {
    std::uint32_t start;
    std::uint32_t end;
  };

  std::uint32_t offset() const { return static_cast<std::uint32_t>(out_.size()); }

  // An array element is preceded by a comma; an object member's comma came with its key.
  void element() {
    if (open_.empty() || open_.back().object) return;
    if (open_.back().elements++ > 0) out_ += ',';
  }

  bool number(const json& value) {
    element();
    serializer_.dump(value, false, false, 0);
    return true;
  }

  bool open(char bracket, bool object) {
    if (open_.size() + 1 >= kMaxDepth) return false;
    element();
    open_.push_back(Open{offset(), object, members_.size()});
    out_ += bracket;
    return true;
  }

  bool close(char bracket) {
    out_ += bracket;
    open_.pop_back();
    return true;
  }

  // The key of the member that starts at `at`, between its quotes, still escaped; a quote
  // inside it is always escaped.
  std::string_view written_key(std::size_t at) const {
    std::size_t end = at + 1;
    while (out_[end] != '"') end += out_[end] == '\\' ? 2 : 1;
    return std::string_view(out_).substr(at + 1, end - at - 1);
  }

  static bool key_less(std::string_view a, std::string_view b) {
    if (a.find('\\') == std::string_view::npos && b.find('\\') == std::string_view::npos) {
      return a < b;
    }
    return decoded(a) < decoded(b);
  }

  static std::string decoded(std::string_view written) {
    return json::parse(wv::format("\"{}\"", written)).get<std::string>();
  }

  // Sorts the members by key, keeping the last of each repeated key, and writes them again.
  void put_in_order(const Open& object) {
    const auto first = members_.begin() + static_cast<std::ptrdiff_t>(object.first_member);
    const auto key_of = [&](const Member& m) { return written_key(m.start); };
    std::sort(first, members_.end(), [&](const Member& a, const Member& b) {
      if (key_less(key_of(a), key_of(b))) return true;
      if (key_less(key_of(b), key_of(a))) return false;
      return a.start < b.start;
    });
    sorted_.clear();
    for (auto m = first; m != members_.end(); ++m) {
      if (m + 1 != members_.end() && !key_less(key_of(*m), key_of(*(m + 1)))) continue;
      if (!sorted_.empty()) sorted_ += ',';
      sorted_.append(out_, m->start, m->end - m->start);
    }
    out_.resize(object.start + 1);
    out_ += sorted_;
  }

  std::string& out_;
  nlohmann::detail::serializer<json> serializer_;
  std::vector<Open> open_;
  std::vector<Member> members_;  // of the open objects, innermost last
  std::string sorted_;
};

}  // namespace

bool write_compact_json(std::string_view text, std::string& out) {
  // Compact text is seldom longer than what it was read from; growing would hold two copies.
  out.reserve(out.size() + text.size());
  CompactWriter writer(out);
  return json::sax_parse(text, &writer);
}

}  // namespace wv
