#pragma once

#include <string>
#include <string_view>

namespace wv {

// The C++ text with its comments and its string and character literals blanked: every byte of
// them but the line breaks becomes a blank. Positions and lines stay where they were, so a search
// for methods and braces in it sees only code, and what it finds is cut from the text itself.
std::string blank_non_code(std::string_view text);

}  // namespace wv
