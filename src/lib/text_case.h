#pragma once

#include <string>
#include <string_view>

namespace wv {

// Full Unicode upper-casing of UTF-8 text, without a locale's special rules; it may lengthen the
// text (the German sharp s becomes "SS").
std::string upper_case(std::string_view text);

}  // namespace wv
