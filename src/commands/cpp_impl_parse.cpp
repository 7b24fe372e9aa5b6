#include <algorithm>
#include <unordered_map>

#include "commands/cpp_declarations.h"
#include "commands/cpp_parse.h"
#include "commands/cpp_signature.h"

namespace wv {
namespace {

// The bodies one class defines in the implementation, the first of each name kept: what a method
// that names no owner is given.
struct Owner {
  std::unordered_map<std::string_view, std::string_view> bodies;
  // How many of the header's names it defines.
  std::size_t wanted = 0;
};

}  // namespace

std::vector<ParsedMethod> parse_cpp_impl(std::vector<ParsedMethod> methods,
                                         std::string_view content) {
  const DeclarationCode code = declaration_code(content);
  // Each of the header's names, with the definitions read of it.
  std::unordered_map<std::string_view, std::vector<Definition>> definitions;
  definitions.reserve(methods.size());
  for (const ParsedMethod& method : methods) definitions.try_emplace(method.name);
  // Only older callers leave out the owner; the classes are counted for them alone.
  const bool ownerless =
      std::ranges::any_of(methods, [](const ParsedMethod& m) { return !m.owner; });

  std::vector<Owner> owners;
  std::unordered_map<std::string_view, std::size_t> owner_index;
  read_declarations(code, [&](const Declaration& d) {
    if (!d.body) return;
    const auto cls = class_before(d.head, static_cast<std::size_t>(d.name.data() - d.head.data()));
    if (!cls) return;
    const std::string_view body = content.substr(code.offset(*d.body), d.body->size());
    const auto named = definitions.find(d.name);
    const bool is_wanted = named != definitions.end();
    if (is_wanted) named->second.push_back({std::string(d.scope), d.head, d.name, body});
    if (!ownerless) return;
    const auto [it, added] = owner_index.try_emplace(*cls, owners.size());
    if (added) owners.emplace_back();
    Owner& defined = owners[it->second];
    if (defined.bodies.try_emplace(d.name, body).second && is_wanted) ++defined.wanted;
  });

  // Without owners, the header's class is the one that defines most of its methods, then most
  // methods at all; the first to appear wins a tie.
  const auto better = [](const Owner& a, const Owner& b) {
    return a.wanted != b.wanted ? a.wanted > b.wanted : a.bodies.size() > b.bodies.size();
  };
  const Owner* chosen = nullptr;
  for (const Owner& owner : owners) {
    if (!chosen || better(owner, *chosen)) chosen = &owner;
  }
  for (ParsedMethod& method : methods) {
    if (!method.owner) {
      if (!chosen) continue;
      if (const auto it = chosen->bodies.find(method.name); it != chosen->bodies.end()) {
        method.body.emplace(it->second);
      }
      continue;
    }
    // The header's own inline body is the method's; a definition elsewhere would be another's.
    if (method.body) continue;
    const std::vector<Definition>& named = definitions.at(method.name);
    if (const Definition* own =
            own_definition(*method.owner, method.signature, method.overloaded, named)) {
      method.body.emplace(own->body);
    }
  }
  return methods;
}

}  // namespace wv
