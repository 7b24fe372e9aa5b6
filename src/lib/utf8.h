#pragma once

#include <string>
#include <string_view>

namespace wv {

// The bytes read as UTF-8, each invalid sequence (the longest start of a valid one, or else one
// byte) replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace wv
