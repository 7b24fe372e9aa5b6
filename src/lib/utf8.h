#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wv {

struct CodePoint {
  char32_t value;
  std::size_t size;
};

// The character that starts at pos. A byte that starts no valid sequence reads as U+FFFD, one
// byte long, so hostile text never stops a scan.
CodePoint decode_utf8(std::string_view text, std::size_t pos);

bool is_valid_utf8(std::string_view text);

// The bytes read as UTF-8, each invalid sequence (the longest start of a valid one, or else one
// byte) replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace wv
