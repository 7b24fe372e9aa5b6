#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wv {

// No position: what a search of the code answers when it finds nothing.
inline constexpr std::size_t kNone = std::string_view::npos;

// Whether a blanking pass also blanks string and character literals.
enum class Literals { blank, keep };

// The C++ text with its comments and preprocessor lines blanked, and its string and character
// literals too unless they are kept: every byte of them but the line breaks becomes a blank.
// Positions and lines stay where they were, so a search for methods and braces in it sees only
// code, and what it finds is cut from the text itself.
std::string blank_non_code(std::string_view text, Literals literals = Literals::blank);

// A preprocessor line: from its "#" to its end, continuation lines included.
struct Directive {
  std::size_t start;
  std::size_t end;
};

// As above, and also gives the preprocessor lines in order.
std::string blank_non_code(std::string_view text, Literals literals,
                           std::vector<Directive>& directives);

// A stretch of text [start, end).
struct Span {
  std::size_t start;
  std::size_t end;
};

// The alternatives of the #if groups. `dead` spans the code under "#if 0" or "#elif 0" up to the
// group's next alternative, nested groups included: it is never compiled. Of the groups with more
// than one live alternative, `first` spans the first live one and `later` the others up to the
// #endif. A group left open runs to the end.
struct Alternatives {
  std::vector<Span> first;
  std::vector<Span> later;
  std::vector<Span> dead;
  // Each of those groups' live alternatives, the groups in the order they close.
  std::vector<std::vector<Span>> live;
};
Alternatives conditional_alternatives(std::string_view text,
                                      const std::vector<Directive>& directives);

// Where the live alternatives of a group leave different numbers of braces open, makes each
// alternative's own braces pair up, so that no brace one alternative leaves open or closes is
// paired with one after the group: a "{" left open becomes a ";" that ends its declaration, a "}"
// left over a blank. Braces in a group nested in the alternative are that group's own.
void pair_braces_of_alternatives(std::string& code, const std::vector<std::vector<Span>>& live);

// Blanks the spans of the code, line breaks kept.
void blank_spans(std::string& code, const std::vector<Span>& spans);

// Blanks the arguments of every attribute between "[[" and "]]", so that [[deprecated("...")]]
// reads as [[deprecated]] and names nothing.
void blank_attribute_arguments(std::string& code);

// A byte of a word, any byte of a letter beyond ASCII included.
bool is_word_byte(char c);

// A ":" that is not half of "::".
bool is_single_colon(std::string_view code, std::size_t pos);

// Where the "(" or "{" at pos closes on the same nesting; npos when the code ends first.
std::size_t group_end(std::string_view code, std::size_t pos);

// Whether the "{" at brace, among a constructor's member initialisers, initialises a member: it
// stands right after a member's name or a template's ">".
bool initialises_member(std::string_view code, std::size_t brace);

}  // namespace wv
