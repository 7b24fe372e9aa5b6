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

// How many characters an argument adds, so the text is made in one allocation even when an
// argument is large.
inline std::size_t size_of(std::string_view value) { return value.size(); }
inline std::size_t size_of(const char* value) { return std::string_view(value).size(); }
inline std::size_t size_of(const std::string& value) { return value.size(); }
inline std::size_t size_of(char) { return 1; }
template <std::integral T>
std::size_t size_of(T) {
  return 20;
}

}  // namespace detail

// Replaces each "{}" in the pattern with the next argument, in order, and "{{" / "}}" with one
// brace (the compiler here has no <format>). Texts are copied as they are, integers in decimal.
template <class... Args>
std::string format(std::string_view pattern, const Args&... args) {
  std::string out;
  out.reserve(pattern.size() + (std::size_t{0} + ... + detail::size_of(args)));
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
