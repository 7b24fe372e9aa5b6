#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lib/utf8.h"

namespace wv {

// Unicode character classes over UTF-8 text. Positions count bytes; a byte that does not start a
// valid sequence reads as U+FFFD, one byte long.

// Letters, marks, decimal digits, connector punctuation and the join controls.
bool is_word_char(char32_t c);
// The Unicode White_Space characters.
bool is_space_char(char32_t c);

// The end of the run of word characters that starts at pos (pos itself when there is none).
std::size_t word_end(std::string_view text, std::size_t pos);
// The first position at or after pos that does not hold white space.
std::size_t skip_spaces(std::string_view text, std::size_t pos);
std::string_view trim_spaces(std::string_view text);

// The text in Unicode normal form C, so a name written decomposed (as some file systems write
// it) compares equal to its composed form. A text that is not valid UTF-8 stays as it is.
std::string nfc_text(std::string_view text);

}  // namespace wv
