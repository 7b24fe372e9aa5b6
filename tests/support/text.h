#pragma once

#include <string>
#include <string_view>

namespace wv::test {

// The text written `times` times over.
inline std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace wv::test
