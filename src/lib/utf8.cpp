#include "lib/utf8.h"

namespace wv {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr CodePoint kInvalid{0xFFFD, 1};

struct Lead {
  std::size_t length;  // 0 for a byte that starts no sequence
  unsigned char low;   // the range of the second byte, which rules out overlong forms,
  unsigned char high;  // surrogates and code points past U+10FFFF
  char32_t bits;       // the value bits of the lead byte
};

Lead lead_of(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF, c & 0x1Fu};
  if (c == 0xE0) return {3, 0xA0, 0xBF, c & 0x0Fu};
  if (c == 0xED) return {3, 0x80, 0x9F, c & 0x0Fu};
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF, c & 0x0Fu};
  if (c == 0xF0) return {4, 0x90, 0xBF, c & 0x07u};
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF, c & 0x07u};
  if (c == 0xF4) return {4, 0x80, 0x8F, c & 0x07u};
  return {0, 0, 0, 0};
}

// How many bytes from pos belong to the sequence its lead byte starts, as far as they are valid.
std::size_t valid_prefix(std::string_view text, std::size_t pos, const Lead& lead) {
  std::size_t valid = 1;
  while (lead.length > 0 && valid < lead.length && pos + valid < text.size()) {
    const auto next = static_cast<unsigned char>(text[pos + valid]);
    const bool fits = valid == 1 ? next >= lead.low && next <= lead.high : (next & 0xC0) == 0x80;
    if (!fits) break;
    ++valid;
  }
  return valid;
}

}  // namespace

CodePoint decode_utf8(std::string_view text, std::size_t pos) {
  const auto first = static_cast<unsigned char>(text[pos]);
  if (first < 0x80) return {first, 1};
  const Lead lead = lead_of(first);
  if (lead.length == 0 || valid_prefix(text, pos, lead) != lead.length) return kInvalid;
  char32_t value = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    value = (value << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3Fu);
  }
  return {value, lead.length};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_utf8(text, pos);
    // U+FFFD itself is three bytes long; one byte means the sequence was broken.
    if (cp.value == kInvalid.value && cp.size == 1) return false;
    pos += cp.size;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const Lead lead = lead_of(c);
    const std::size_t valid = valid_prefix(bytes, i, lead);
    if (lead.length > 0 && valid == lead.length) {
      out.append(bytes.substr(i, valid));
    } else {
      out.append(kReplacement);
    }
    i += valid;
  }
  return out;
}

}  // namespace wv
