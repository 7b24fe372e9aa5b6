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

// Where a method's definition starts (the start of the first line that names it after "::" with
// a "(" following) and where that "(" stands; both kNone when no line does.
struct Definition {
  std::size_t line = kNone;
  std::size_t list = kNone;
};

std::vector<Definition> definitions(std::span<const ParsedMethod> methods, std::string_view text) {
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
  std::vector<Definition> found(names.size());
  LineStarts line_starts(text);
  for (const std::size_t i : order) {
    found[i] = {line_starts.of(colons[i]), skip_spaces(text, colons[i] + 2 + names[i].size())};
  }

  std::vector<Definition> defs;
  defs.reserve(methods.size());
  for (const std::size_t name : name_of) defs.push_back(found[name]);
  return defs;
}

// The positions of those in the sorted `opens` that close, each mapped to where it closes: the
// first later `close` that brings the running count back to its level. One sweep serves all, so
// many methods over one long text stay linear.
std::unordered_map<std::size_t, std::size_t> closings(std::string_view text,
                                                      std::span<const std::size_t> opens, char open,
                                                      char close) {
  std::unordered_map<std::size_t, std::size_t> closes;
  closes.reserve(opens.size());
  // Open ones nest, so only the innermost can close at any `close`.
  std::vector<std::pair<long, std::size_t>> pending;  // depth to return to, position
  std::size_t next = 0;
  long depth = 0;
  for (std::size_t pos = opens.empty() ? text.size() : opens.front(); pos < text.size(); ++pos) {
    if (text[pos] == open) {
      if (next < opens.size() && opens[next] == pos) {
        pending.emplace_back(depth, pos);
        ++next;
      }
      ++depth;
    } else if (text[pos] == close) {
      --depth;
      if (!pending.empty() && pending.back().first == depth) {
        closes.emplace(pending.back().second, pos);
        pending.pop_back();
        if (pending.empty() && next == opens.size()) break;
      }
    }
  }
  return closes;
}

// The indexes of the wanted positions, in ascending order of position.
std::vector<std::size_t> ascending(std::span<const std::size_t> positions) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (positions[i] != kNone) order.push_back(i);
  }
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
  return order;
}

// The sorted positions that are no duplicates, of the indexes in ascending order.
std::vector<std::size_t> distinct(std::span<const std::size_t> positions,
                                  std::span<const std::size_t> order) {
  std::vector<std::size_t> out;
  for (const std::size_t i : order) {
    if (out.empty() || out.back() != positions[i]) out.push_back(positions[i]);
  }
  return out;
}

// For each position, the first "{" at or after it. Positions are taken in ascending order, so
// each stretch of the text is searched once.
std::vector<std::size_t> next_braces(std::string_view text, std::span<const std::size_t> from) {
  std::vector<std::size_t> braces(from.size(), kNone);
  std::size_t last = kNone;
  for (const std::size_t i : ascending(from)) {
    if (last == kNone || last < from[i]) last = text.find('{', from[i]);
    if (last == kNone) break;
    braces[i] = last;
  }
  return braces;
}

// Where each definition's body opens: the first "{" from the start of its line, unless that
// stands after the name, where braces in the parameter list and in member initialisers are
// stepped over.
std::vector<std::size_t> body_opens(std::string_view text, std::span<const Definition> defs) {
  std::vector<std::size_t> lines;
  std::vector<std::size_t> lists;
  for (const Definition& def : defs) {
    lines.push_back(def.line);
    lists.push_back(def.list);
  }
  std::vector<std::size_t> opens = next_braces(text, lines);

  const auto list_closes = closings(text, distinct(lists, ascending(lists)), '(', ')');
  std::vector<std::size_t> after_list(defs.size(), kNone);
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (opens[i] == kNone || opens[i] < lists[i]) continue;
    if (const auto it = list_closes.find(lists[i]); it != list_closes.end()) {
      after_list[i] = it->second;
    }
  }
  const std::vector<std::size_t> braces = next_braces(text, after_list);

  std::vector<std::size_t> colons;
  for (std::size_t pos = text.find(':'); pos != kNone; pos = text.find(':', pos + 1)) {
    if (is_single_colon(text, pos)) colons.push_back(pos);
  }
  std::unordered_map<std::size_t, std::size_t> initialised;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (after_list[i] == kNone) continue;
    opens[i] = braces[i];
    if (braces[i] == kNone) continue;
    const auto colon = std::upper_bound(colons.begin(), colons.end(), after_list[i]);
    if (colon == colons.end() || *colon >= braces[i]) continue;
    const auto [it, added] = initialised.try_emplace(*colon, kNone);
    if (added) it->second = body_after_initialisers(text, *colon);
    opens[i] = it->second;
  }
  return opens;
}

// For each definition, the block from its body's "{" through the "}" that brings the brace count
// back to zero. A block that never closes is none.
std::vector<std::optional<std::string_view>> blocks_of(std::string_view text,
                                                       std::span<const Definition> defs) {
  const std::vector<std::size_t> opens = body_opens(text, defs);
  const auto closes = closings(text, distinct(opens, ascending(opens)), '{', '}');
  std::vector<std::optional<std::string_view>> blocks(defs.size());
  for (std::size_t i = 0; i < defs.size(); ++i) {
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
  const auto blocks = blocks_of(code, definitions(methods, code));
  for (std::size_t i = 0; i < methods.size(); ++i) {
    if (!blocks[i]) continue;
    const auto at = static_cast<std::size_t>(blocks[i]->data() - code.data());
    methods[i].body.emplace(content.substr(at, blocks[i]->size()));
  }
  return methods;
}

}  // namespace wv
