#include <unordered_map>
#include <unordered_set>

#include "commands/cpp_declarations.h"
#include "commands/cpp_parse.h"

namespace wv {
namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_word_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The class that qualifies the name in the head, without its template arguments: "AMyActor" in
// "void AMyActor::Fire()", "B" in "A::B::Run()"; none when no "::" stands before the name.
std::optional<std::string_view> owner_of(std::string_view head, std::string_view name) {
  const auto before_blanks = [&](std::size_t pos) {
    while (pos > 0 && is_blank(head[pos - 1])) --pos;
    return pos;
  };
  std::size_t end = before_blanks(static_cast<std::size_t>(name.data() - head.data()));
  if (end < 2 || head.substr(end - 2, 2) != "::") return std::nullopt;
  end = before_blanks(end - 2);
  if (end > 0 && head[end - 1] == '>') {
    std::size_t depth = 0;
    do {
      --end;
      if (head[end] == '>') {
        ++depth;
      } else if (head[end] == '<') {
        --depth;
      }
    } while (end > 0 && depth > 0);
    if (depth > 0) return std::nullopt;
    end = before_blanks(end);
  }
  std::size_t start = end;
  while (start > 0 && is_word_byte(head[start - 1])) --start;
  if (start == end) return std::nullopt;
  return head.substr(start, end - start);
}

// The bodies one class defines in the implementation, the first of each name kept.
struct Owner {
  std::unordered_map<std::string_view, std::string_view> bodies;
  // How many of the header's names it defines.
  std::size_t wanted = 0;
};

}  // namespace

std::vector<ParsedMethod> parse_cpp_impl(std::vector<ParsedMethod> methods,
                                         std::string_view content) {
  const std::string code = declaration_code(content);
  std::unordered_set<std::string_view> wanted;
  wanted.reserve(methods.size());
  for (const ParsedMethod& method : methods) wanted.insert(method.name);

  std::vector<Owner> owners;
  std::unordered_map<std::string_view, std::size_t> owner_index;
  read_declarations(code, [&](const Declaration& d) {
    if (!d.body) return;
    const auto owner = owner_of(d.head, d.name);
    if (!owner) return;
    const auto [it, added] = owner_index.try_emplace(*owner, owners.size());
    if (added) owners.emplace_back();
    Owner& defined = owners[it->second];
    const auto at = static_cast<std::size_t>(d.body->data() - code.data());
    if (defined.bodies.try_emplace(d.name, content.substr(at, d.body->size())).second &&
        wanted.contains(d.name)) {
      ++defined.wanted;
    }
  });

  // The header's class is the one that defines most of its methods, then most methods at all;
  // the first to appear wins a tie. Definitions of other classes lend no body, even to a method
  // of the same name.
  const auto better = [](const Owner& a, const Owner& b) {
    return a.wanted != b.wanted ? a.wanted > b.wanted : a.bodies.size() > b.bodies.size();
  };
  const Owner* chosen = nullptr;
  for (const Owner& owner : owners) {
    if (!chosen || better(owner, *chosen)) chosen = &owner;
  }
  if (!chosen) return methods;
  for (ParsedMethod& method : methods) {
    if (const auto it = chosen->bodies.find(method.name); it != chosen->bodies.end()) {
      method.body.emplace(it->second);
    }
  }
  return methods;
}

}  // namespace wv
