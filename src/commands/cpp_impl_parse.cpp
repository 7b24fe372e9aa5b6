#include <algorithm>
#include <unordered_map>

#include "commands/cpp_parse.h"
#include "lib/unicode.h"

namespace wv {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Start of the line holding each position, for positions asked in ascending order.
class LineStarts {
 public:
  explicit LineStarts(std::string_view text) : text_(text) {}

  std::size_t of(std::size_t pos) {
    for (; scanned_ < pos; ++scanned_) {
      if (text_[scanned_] == '\n') start_ = scanned_ + 1;
    }
    return start_;
  }

 private:
  std::string_view text_;
  std::size_t scanned_ = 0;
  std::size_t start_ = 0;
};

bool opens_call(std::string_view text, std::size_t pos) {
  const std::size_t after = skip_spaces(text, pos);
  return after < text.size() && text[after] == '(';
}

bool is_word(std::string_view name) { return !name.empty() && word_end(name, 0) == name.size(); }

// For every word that stands after "::" and before optional white space and "(", the start of
// the first line holding it. A word name can only match as a whole word there, since neither
// white space nor "(" is a word character, so one pass serves every such name.
std::unordered_map<std::string_view, std::size_t> word_definitions(std::string_view text) {
  std::unordered_map<std::string_view, std::size_t> lines;
  LineStarts line_starts(text);
  for (std::size_t at = text.find("::"); at != kNone; at = text.find("::", at + 1)) {
    const std::size_t end = word_end(text, at + 2);
    if (end == at + 2 || !opens_call(text, end)) continue;
    lines.emplace(text.substr(at + 2, end - at - 2), line_starts.of(at));
  }
  return lines;
}

// The same search for a name that is not one word: "::", the name, white space and "(".
std::size_t other_definition(std::string_view text, std::string_view name) {
  const std::string needle = "::" + std::string(name);
  for (std::size_t at = text.find(needle); at != kNone; at = text.find(needle, at + 1)) {
    if (opens_call(text, at + needle.size())) {
      const std::size_t newline = at == 0 ? kNone : text.rfind('\n', at - 1);
      return newline == kNone ? 0 : newline + 1;
    }
  }
  return kNone;
}

// Where each method's definition starts: the start of the first line that names it after "::"
// with a "(" following; kNone when no line does.
std::vector<std::size_t> definition_lines(std::span<const ParsedMethod> methods,
                                          std::string_view text) {
  const auto words = word_definitions(text);
  std::vector<std::size_t> starts;
  starts.reserve(methods.size());
  for (const ParsedMethod& method : methods) {
    if (is_word(method.name)) {
      const auto it = words.find(method.name);
      starts.push_back(it == words.end() ? kNone : it->second);
    } else {
      starts.push_back(other_definition(text, method.name));
    }
  }
  return starts;
}

// For each start, the block from the first "{" at or after it through the "}" that brings the
// brace count back to zero; every brace counts, in comments and strings too. A block that never
// closes is none. One sweep serves all starts, so many methods over one long text stay linear.
std::vector<std::optional<std::string_view>> blocks_after(std::string_view text,
                                                          std::span<const std::size_t> starts) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (starts[i] != kNone) order.push_back(i);
  }
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return starts[a] < starts[b]; });

  // The first "{" for each start; starts come in ascending order, so each stretch is searched
  // once.
  std::vector<std::size_t> opens(starts.size(), kNone);
  std::size_t last_open = kNone;
  for (const std::size_t i : order) {
    if (last_open == kNone || last_open < starts[i]) last_open = text.find('{', starts[i]);
    if (last_open == kNone) break;
    opens[i] = last_open;
  }
  std::vector<std::size_t> wanted;
  for (const std::size_t i : order) {
    if (opens[i] != kNone && (wanted.empty() || wanted.back() != opens[i])) {
      wanted.push_back(opens[i]);
    }
  }

  // A wanted "{" that leaves the running depth at d closes at the first later "}" that brings it
  // back to d - 1. Open ones nest, so only the innermost can close at any "}".
  std::unordered_map<std::size_t, std::size_t> closes;
  std::vector<std::pair<long, std::size_t>> pending;  // depth to return to, position of "{"
  std::size_t next = 0;
  long depth = 0;
  for (std::size_t pos = wanted.empty() ? text.size() : wanted.front(); pos < text.size(); ++pos) {
    if (text[pos] == '{') {
      if (next < wanted.size() && wanted[next] == pos) {
        pending.emplace_back(depth, pos);
        ++next;
      }
      ++depth;
    } else if (text[pos] == '}') {
      --depth;
      if (!pending.empty() && pending.back().first == depth) {
        closes.emplace(pending.back().second, pos);
        pending.pop_back();
        if (pending.empty() && next == wanted.size()) break;
      }
    }
  }

  std::vector<std::optional<std::string_view>> blocks(starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (opens[i] == kNone) continue;
    const auto it = closes.find(opens[i]);
    if (it != closes.end()) blocks[i] = text.substr(opens[i], it->second - opens[i] + 1);
  }
  return blocks;
}

}  // namespace

std::vector<ParsedMethod> parse_cpp_impl(std::vector<ParsedMethod> methods,
                                         std::string_view content) {
  const std::vector<std::size_t> starts = definition_lines(methods, content);
  const auto blocks = blocks_after(content, starts);
  for (std::size_t i = 0; i < methods.size(); ++i) {
    if (blocks[i]) methods[i].body.emplace(*blocks[i]);
  }
  return methods;
}

}  // namespace wv
