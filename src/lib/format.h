#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace wv {

namespace detail {

inline void append(std::string& out, std::string_view value) { out += value; }
inline void append(std::string& out, const char* value) { out += value; }
inline void append(std::string& out, const std::string& value) { out += value; }
inline void append(std::string& out, char value) { out += value; }
template <std::integral T>
void append(std::string& out, T value) {
  out += std::to_string(value);
}

}  // namespace detail

// Replaces each "{}" in the pattern with the next argument, in order, and "{{" / "}}" with one
// brace (the compiler here has no <format>). Texts are copied as they are, integers in decimal.
template <class... Args>
std::string format(std::string_view pattern, const Args&... args) {
  std::string out;
  out.reserve(pattern.size() + 16 * sizeof...(Args));
  std::size_t pos = 0;
  // Copies literal text up to the next placeholder; false when the pattern has no more.
  auto literal = [&]() {
    while (pos < pattern.size()) {
      const char c = pattern[pos];
      if ((c == '{' || c == '}') && pos + 1 < pattern.size() && pattern[pos + 1] == c) {
        out += c;
        pos += 2;
      } else if (c == '{' && pos + 1 < pattern.size() && pattern[pos + 1] == '}') {
        pos += 2;
        return true;
      } else {
        out += c;
        ++pos;
      }
    }
    return false;
  };
  [[maybe_unused]] auto next = [&](const auto& arg) {
    if (literal()) detail::append(out, arg);
  };
  (next(args), ...);
  literal();
  return out;
}

}  // namespace wv
