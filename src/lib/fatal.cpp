/*
 * Writes escaped log lines to standard error, shortens outside text for them, and ends the process
 * on fatal errors. fatal's line also passes through log_line, which escapes it code point by code
 * point as decode_utf8 splits it, and writes the line and its newline in one fwrite.
 */
#include "lib/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "lib/utf8.h"

namespace wv {
namespace {

constexpr std::size_t kLogValueChars = 300;

// C0 controls, DEL and the C1 range; 0x1B is one of them, while 0xA0 and above are written as they
// are.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string escape_controls(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 1);
  for (std::size_t pos = 0; pos < line.size();) {
    const CodePoint cp = decode_utf8(line, pos);
    if (!is_control(cp.value)) {
      out.append(line.substr(pos, cp.size));
    } else if (cp.value == '\n') {
      out += "\\n";
    } else if (cp.value == '\r') {
      out += "\\r";
    } else if (cp.value == '\t') {
      out += "\\t";
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(cp.value));
      out += hex;
    }
    pos += cp.size;
  }
  return out;
}

}  // namespace

void log_line(std::string_view line) {
  std::string whole = escape_controls(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

std::string log_value(std::string_view text) {
  std::size_t pos = 0;
  // Steps over at most 300 code points; a text of exactly 300 ends the walk at its end and is kept
  // whole.
  for (std::size_t chars = 0; pos < text.size() && chars < kLogValueChars; ++chars) {
    pos += decode_utf8(text, pos).size;
  }
  if (pos >= text.size()) return std::string(text);
  return std::string(text.substr(0, pos)) + "\u2026";
}

void fatal(std::string_view message, std::string_view detail) {
  std::string line(message);
  line += ": ";
  line += detail;
  log_line(line);
  // Other threads are still running; skip static destructors.
  std::_Exit(1);
}

}  // namespace wv
