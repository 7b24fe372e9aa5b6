#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wv {

// The C++ text with its comments and its string and character literals blanked: every byte of
// them but the line breaks becomes a blank. Positions and lines stay where they were, so a search
// for methods and braces in it sees only code, and what it finds is cut from the text itself.
std::string blank_non_code(std::string_view text);

// A ":" that is not half of "::".
bool is_single_colon(std::string_view code, std::size_t pos);

// Where the "(" or "{" at pos closes on the same nesting; npos when the code ends first.
std::size_t group_end(std::string_view code, std::size_t pos);

// The "{" that opens a constructor's body after the ":" of its member initialisers: a brace right
// after a member's name or a template's ">" initialises the member and is stepped over, as is
// everything in parentheses. npos when the code ends first.
std::size_t body_after_initialisers(std::string_view code, std::size_t colon);

}  // namespace wv
