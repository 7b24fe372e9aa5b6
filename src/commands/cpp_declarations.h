#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wv {

// The code of a C++ text as the declaration reader takes it: comments, literals and preprocessor
// lines blanked, and every parenthesis without a partner blanked too, so that an unclosed one
// cannot swallow the declarations after it.
std::string declaration_code(std::string_view text);

// One declaration or definition read whole, across lines, from code at namespace or class level.
// Every view points into the code it was read from.
struct Declaration {
  // From its first word (after any UFUNCTION(...)) to its ";" or its body's "{", exclusive.
  std::string_view head;
  // The name before its own parameter list.
  std::string_view name;
  // The head ends at a body's "{".
  bool has_body = false;
  // The body's block, braces included; none when it never closes.
  std::optional<std::string_view> body;
  // A UFUNCTION(...) stands right before it.
  bool ufunction = false;
};

using DeclarationVisitor = std::function<void(const Declaration&)>;

// Visits the named declarations of the code, in order. Nothing inside a function's body is read, so
// statements, calls and lambdas there declare nothing; class, struct and namespace bodies are
// read as levels of their own. Linear in the code's length, and any text gives an answer.
void read_declarations(std::string_view code, const DeclarationVisitor& visit);

// The name before the head's own parameter list: "~Name" for a destructor, the operator's text
// for an operator; none when the head has no parameter list.
std::optional<std::string_view> method_name(std::string_view head);

}  // namespace wv
