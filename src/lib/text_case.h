#pragma once

#include <string>
#include <string_view>

namespace wv {

// Full Unicode case mapping of UTF-8 text under the root locale (no language's special rules);
// the text may change length (the German sharp s upper-cases to "SS").
std::string upper_case(std::string_view text);
std::string lower_case(std::string_view text);

}  // namespace wv
