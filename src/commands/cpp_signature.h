#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/cpp_declarations.h"

namespace wv {

// The classes that qualify the name in the head, outermost first and without their template
// arguments: {"UOuter", "FInner"} for "void UOuter::FInner::Fire()"; empty when no "::" stands
// right before the name.
std::vector<std::string_view> qualifying_classes(std::string_view head, std::string_view name);

// The class that declares the function, as "Outer::Inner": the classes the declaration stands in,
// then those that qualify its name; empty for a function outside every class.
std::string declared_owner(const Declaration& d);

// Whether a definition's owner is the class: the same path, or one that ends in it after the
// namespaces that the definition names ("Game::UOuter::FInner" is "UOuter::FInner").
bool owner_is(std::string_view definition_owner, std::string_view owner);

// What tells overloads apart: the parameter types, each without its name, default value,
// attributes, UPARAM(...), "class"/"struct" before it and top-level const, with blanks only
// between words; and whether the function itself is const.
struct Overload {
  std::string parameters;
  bool is_const = false;

  bool operator==(const Overload&) const = default;
};

// The overload of the name declared in the head (code, literals and comments blanked); none when
// no parameter list follows the name.
std::optional<Overload> overload_of(std::string_view head, std::string_view name);

}  // namespace wv
