#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/cpp_declarations.h"

namespace wv {

// The class right before the "::" that stands before pos in the head, without its template
// arguments: "FInner" before "Fire" in "void UOuter::FInner::Fire()"; none without "::".
std::optional<std::string_view> class_before(std::string_view head, std::size_t pos);

// The classes that qualify the name in the head, outermost first and without their template
// arguments: {"UOuter", "FInner"} for "void UOuter::FInner::Fire()"; empty when no "::" stands
// right before the name.
std::vector<std::string_view> qualifying_classes(std::string_view head, std::string_view name);

// The class that declares the function, as "Outer::Inner": the classes the declaration stands in,
// then those that qualify its name; empty for a function outside every class.
std::string declared_owner(const Declaration& d);

// Whether the declaration is one of the class "Outer::Inner", as declared_owner would name it or
// after namespaces that it names too ("void Game::UOuter::FInner::Fire()" is of "UOuter::FInner").
bool is_owned_by(const Declaration& d, std::string_view owner);

// What tells overloads apart: the parameter types, each without its name, default value,
// attributes, UPARAM(...), "class"/"struct" before it, top-level const and any "::" that opens a
// name ("const ::FVector&"), with const and volatile first in their part of the type, an array as
// a pointer, integer types spelled one way and blanks only between words; and whether the
// function itself is const.
struct Overload {
  std::vector<std::string> parameters;
  bool is_const = false;

  bool operator==(const Overload&) const = default;
};

// The overload of the name declared in the head (code, literals and comments blanked); none when
// no parameter list follows the name.
std::optional<Overload> overload_of(std::string_view head, std::string_view name);

// A definition with a body, kept as read: its class and overload are worked out only for the
// methods that ask.
struct Definition {
  // The classes it stands in, as Declaration::scope.
  std::string scope;
  // In the code it was read from.
  std::string_view head;
  std::string_view name;
  // As written.
  std::string_view body;
};

// The definition of the owner's class that is the method's: the first whose overload is the one
// the signature declares; without one, the first of those whose types match best, a type written
// with qualifiers matching the same type written without; without any, the class's only
// definition when the class declares the name once (overloaded is false; unknown, it does not
// count). Never another class's.
const Definition* own_definition(std::string_view owner, std::string_view signature,
                                 std::optional<bool> overloaded,
                                 std::span<const Definition> definitions);

}  // namespace wv
