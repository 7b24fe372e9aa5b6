#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>

#include "commands/cpp_code.h"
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

// Marks every position from which optional white space leads to "(": the places where a name
// that follows "::" may end.
std::vector<bool> call_follows(std::string_view text) {
  std::vector<bool> marks(text.size() + 1, false);
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte == '(') marks[pos] = true;
    // Most bytes are ASCII and not white space: no need to decode them.
    if (byte == '(' || (byte < 0x80 && byte != ' ' && (byte < '\t' || byte > '\r'))) {
      ++pos;
      continue;
    }
    const std::size_t end = skip_spaces(text, pos);
    if (end == pos) {
      pos += decode_utf8(text, pos).size;
      continue;
    }
    if (end < text.size() && text[end] == '(') {
      for (std::size_t at = pos; at < end; at += decode_utf8(text, at).size) marks[at] = true;
    }
    pos = end;
  }
  return marks;
}

// Finds, for every name at once, the first "::" directly followed by the name, optional white
// space and "(". The needles "::" + name go into one Aho-Corasick automaton, so the text is read
// once whatever the names hold; a needle is reported where it ends before such a "(", and once
// found it is cut out of the suffix chains, so each is reported only once.
class DefinitionFinder {
 public:
  explicit DefinitionFinder(const std::vector<std::string_view>& names)
      : name_count_(names.size()) {
    nodes_.push_back({});
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::uint32_t node = kRoot;
      for (const char c : "::" + std::string(names[i])) node = child_or_new(node, c);
      nodes_[node].name = static_cast<std::int64_t>(i);
    }
    link_suffixes();
  }

  // For each name, where the "::" of its first definition stands; kNone when it has none.
  std::vector<std::size_t> find(std::string_view text) {
    std::vector<std::size_t> found(name_count_, kNone);
    const std::vector<bool> ends = call_follows(text);
    std::uint32_t state = kRoot;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
      // Every needle starts with ':', so nothing between two colons can move the automaton.
      if (state == kRoot) {
        pos = text.find(':', pos);
        if (pos == kNone) break;
      }
      state = step(state, text[pos]);
      if (!ends[pos + 1]) continue;
      for (std::uint32_t node = first_unfound(state); node != kNoNode; node = next_unfound(node)) {
        Node& hit = nodes_[node];
        found[static_cast<std::size_t>(hit.name)] = pos + 1 - hit.depth;
        hit.found = true;
      }
    }
    return found;
  }

 private:
  static constexpr std::uint32_t kRoot = 0;
  static constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();

  struct Node {
    std::uint32_t fail = kRoot;
    // The nearest proper suffix that ends a needle not yet found.
    std::uint32_t next_end = kNoNode;
    std::uint32_t depth = 0;
    std::int64_t name = -1;
    bool found = false;
    std::vector<std::uint32_t> children;
  };

  static std::uint64_t edge_key(std::uint32_t node, char c) {
    return (std::uint64_t{node} << 8) | static_cast<unsigned char>(c);
  }

  std::uint32_t child(std::uint32_t node, char c) const {
    const auto it = edges_.find(edge_key(node, c));
    return it == edges_.end() ? kNoNode : it->second;
  }

  std::uint32_t child_or_new(std::uint32_t node, char c) {
    const auto [it, added] = edges_.try_emplace(edge_key(node, c), 0);
    if (added) {
      it->second = static_cast<std::uint32_t>(nodes_.size());
      Node added_node;
      added_node.depth = nodes_[node].depth + 1;
      nodes_.push_back(std::move(added_node));
      nodes_[node].children.push_back(it->second);
      labels_.push_back(c);
    }
    return it->second;
  }

  std::uint32_t step(std::uint32_t state, char c) const {
    for (;;) {
      if (const std::uint32_t next = child(state, c); next != kNoNode) return next;
      if (state == kRoot) return kRoot;
      state = nodes_[state].fail;
    }
  }

  // Breadth first, so every shorter suffix is linked before a longer one needs it.
  void link_suffixes() {
    std::deque<std::uint32_t> queue(nodes_[kRoot].children.begin(), nodes_[kRoot].children.end());
    while (!queue.empty()) {
      const std::uint32_t node = queue.front();
      queue.pop_front();
      for (const std::uint32_t next : nodes_[node].children) {
        std::uint32_t fail = kRoot;
        if (node != kRoot) {
          const char c = labels_[next - 1];
          std::uint32_t at = nodes_[node].fail;
          while (at != kRoot && child(at, c) == kNoNode) at = nodes_[at].fail;
          if (const std::uint32_t to = child(at, c); to != kNoNode) fail = to;
        }
        nodes_[next].fail = fail;
        nodes_[next].next_end = nodes_[fail].name >= 0 ? fail : nodes_[fail].next_end;
        queue.push_back(next);
      }
    }
  }

  std::uint32_t first_unfound(std::uint32_t state) {
    const Node& node = nodes_[state];
    return node.name >= 0 && !node.found ? state : next_unfound(state);
  }

  // The next needle end along the suffix chain that is still wanted; found ones are skipped
  // for good by pointing the chain past them.
  std::uint32_t next_unfound(std::uint32_t node) {
    std::uint32_t end = nodes_[node].next_end;
    while (end != kNoNode && nodes_[end].found) end = nodes_[end].next_end;
    for (std::uint32_t at = node; at != end && at != kNoNode;) {
      const std::uint32_t later = nodes_[at].next_end;
      nodes_[at].next_end = end;
      at = later;
    }
    return end;
  }

  std::size_t name_count_;
  std::vector<Node> nodes_;
  // The byte on the edge into each node but the root, by node number less one.
  std::vector<char> labels_;
  std::unordered_map<std::uint64_t, std::uint32_t> edges_;
};

// Where each method's definition starts: the start of the first line that names it after "::"
// with a "(" following; kNone when no line does.
std::vector<std::size_t> definition_lines(std::span<const ParsedMethod> methods,
                                          std::string_view text) {
  // Entries of one name share their answer.
  std::unordered_map<std::string_view, std::size_t> index;
  std::vector<std::string_view> names;
  std::vector<std::size_t> name_of;
  for (const ParsedMethod& method : methods) {
    const auto [it, added] = index.try_emplace(method.name, names.size());
    if (added) names.push_back(method.name);
    name_of.push_back(it->second);
  }
  const std::vector<std::size_t> colons = DefinitionFinder(names).find(text);

  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < colons.size(); ++i) {
    if (colons[i] != kNone) order.push_back(i);
  }
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return colons[a] < colons[b]; });
  std::vector<std::size_t> lines(names.size(), kNone);
  LineStarts line_starts(text);
  for (const std::size_t i : order) lines[i] = line_starts.of(colons[i]);

  std::vector<std::size_t> starts;
  starts.reserve(methods.size());
  for (const std::size_t name : name_of) starts.push_back(lines[name]);
  return starts;
}

// For each start, the block from the first "{" at or after it through the "}" that brings the
// brace count back to zero. A block that never closes is none. One sweep serves all starts, so
// many methods over one long text stay linear.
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
  // Names and braces in comments and literals are no code: the search runs over the code alone
  // and the bodies are cut from the text at the same places.
  const std::string code = blank_non_code(content);
  const std::vector<std::size_t> starts = definition_lines(methods, code);
  const auto blocks = blocks_after(code, starts);
  for (std::size_t i = 0; i < methods.size(); ++i) {
    if (!blocks[i]) continue;
    const auto at = static_cast<std::size_t>(blocks[i]->data() - code.data());
    methods[i].body.emplace(content.substr(at, blocks[i]->size()));
  }
  return methods;
}

}  // namespace wv
