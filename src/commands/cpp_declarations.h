#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/cpp_code.h"

namespace wv {

// The code of a C++ text as the declaration reader takes it: comments, literals, preprocessor
// lines, attributes and code under "#if 0" blanked, and every parenthesis without a partner
// blanked too, so that an unclosed one cannot swallow the declarations after it. The live
// alternatives of an #if group with an #elif or #else are read apart, so that neither runs into
// the other: `code` holds every group's first alternative, and `later` the others with the first
// blanked instead.
struct DeclarationCode {
  std::string code;
  // Empty when the text has no #elif or #else.
  std::string later;
  Alternatives alternatives;
  // The first and the later alternatives, each sorted and apart.
  std::vector<Span> first_spans;
  std::vector<Span> later_spans;

  // Whether a part was read in `later`.
  bool in_later(std::string_view part) const;
  // Where a part of either code stands in the text.
  std::size_t offset(std::string_view part) const;

  // The text under a part of either code, with its comments, its dead code and the alternatives
  // its reading leaves out blanked, so that what a declaration shows holds only its own
  // alternative; its literals stay.
  std::string shown(std::string_view text, std::string_view part) const;
};
DeclarationCode declaration_code(std::string_view text);

// One declaration or definition read whole, across lines, from code at namespace or class level.
// Every view points into the code it was read from.
struct Declaration {
  // From its first word (after any UFUNCTION(...)) to its ";" or its body's "{", exclusive.
  std::string_view head;
  // The name before its own parameter list.
  std::string_view name;
  // The head ends at a body's "{".
  bool has_body = false;
  // The body's block, braces included, and for a function-try-block its "try" before and its
  // handlers after; none when it never closes.
  std::optional<std::string_view> body;
  // A UFUNCTION(...) stands right before it.
  bool ufunction = false;
  // The classes it stands in, outermost first, joined by "::"; empty outside every class. Valid
  // only while the visitor runs.
  std::string_view scope;
};

using DeclarationVisitor = std::function<void(const Declaration&)>;

// Visits the named declarations of the code, in order: those of `code`, then those of `later` that
// begin in a later alternative. Nothing inside a function's body is read, so statements, calls and
// lambdas there declare nothing; class, struct and namespace bodies are read as levels of their
// own. A macro call with an empty block ("SLATE_BEGIN_ARGS(SMy) {}") declares nothing. Linear in
// the code's length, and any text gives an answer.
void read_declarations(const DeclarationCode& code, const DeclarationVisitor& visit);

// The name before the head's own parameter list: "~Name" for a destructor, the operator's text
// for an operator, "Set" for a specialisation "bool FX::Set<int>(int A)"; none when the head has
// no parameter list.
std::optional<std::string_view> method_name(std::string_view head);

}  // namespace wv
