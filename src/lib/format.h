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

// Replaces each "{}" in the pattern with the next argument, in order (the compiler here has no
// <format>). Texts are copied as they are, integers in decimal.
template <class... Args>
std::string format(std::string_view pattern, const Args&... args) {
  std::string out;
  out.reserve(pattern.size() + 16 * sizeof...(Args));
  std::size_t pos = 0;
  auto next = [&](const auto& arg) {
    const std::size_t mark = pattern.find("{}", pos);
    if (mark == std::string_view::npos) return;
    out.append(pattern.substr(pos, mark - pos));
    detail::append(out, arg);
    pos = mark + 2;
  };
  (next(args), ...);
  out.append(pattern.substr(pos));
  return out;
}

}  // namespace wv
