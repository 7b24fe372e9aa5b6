/*
 * Decodes UTF-8 one code point at a time and sorts characters into word and space characters, so
 * the scanners below can step through text by byte offset. Word characters follow ICU properties
 * beyond ASCII, and spaces are a fixed list of code points.
 */
#include "commands/cpp_text.h"

#include <unicode/uchar.h>

namespace wv {
namespace {

// Any malformed sequence decodes as U+FFFD with a size of one byte, so a scan still moves forward
// and tries again at the next byte.
constexpr CodePoint kInvalid{0xFFFD, 1};

// A lead byte: the length of its sequence, its value bits and the least value that needs it.
struct Lead {
  std::size_t size;
  char32_t bits;
  char32_t least;
};

// Lead bytes C0, C1 and F5 to FF get size 0, and so do continuation bytes 80 to BF; decode_at
// treats all of them as invalid. For example, E2 gives a size of 3, bits 0x2 and a least value of
// 0x800.
Lead lead_of(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2, byte & 0x1Fu, 0x80};
  if (byte >= 0xE0 && byte <= 0xEF) return {3, byte & 0x0Fu, 0x800};
  if (byte >= 0xF0 && byte <= 0xF4) return {4, byte & 0x07u, 0x10000};
  return {0, 0, 0};
}

}  // namespace

// Needs pos < text.size(), because text[pos] is read without a check. Example: E2 82 AC starts at
// 0x2, becomes 0x82 after 82, then 0x20AC after AC; that is at least 0x800, so the result is
// {0x20AC, 3}.
CodePoint decode_at(std::string_view text, std::size_t pos) {
  const auto first = static_cast<unsigned char>(text[pos]);
  if (first < 0x80) return {first, 1};
  const Lead lead = lead_of(first);
  // A sequence cut short by the end of the text is invalid, so nothing past the end is read.
  if (lead.size == 0 || text.size() - pos < lead.size) return kInvalid;
  char32_t value = lead.bits;
  for (std::size_t i = 1; i < lead.size; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if ((byte & 0xC0) != 0x80) return kInvalid;
    value = (value << 6) | (byte & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (value < lead.least || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return kInvalid;
  }
  return {value, lead.size};
}

// Beyond ASCII, a character counts when it is alphabetic, a mark, a decimal digit, connector
// punctuation or a join control.
bool is_word_char(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  const auto code = static_cast<UChar32>(c);
  return u_hasBinaryProperty(code, UCHAR_ALPHABETIC) ||
         (U_GET_GC_MASK(code) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0 ||
         u_hasBinaryProperty(code, UCHAR_JOIN_CONTROL);
}

bool is_space_char(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Returns pos itself when the character there is not a word character.
std::size_t word_end(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const CodePoint cp = decode_at(text, pos);
    if (!is_word_char(cp.value)) break;
    pos += cp.size;
  }
  return pos;
}

std::size_t skip_spaces(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const CodePoint cp = decode_at(text, pos);
    if (!is_space_char(cp.value)) break;
    pos += cp.size;
  }
  return pos;
}

// end moves past each code point that is not a space, so trailing spaces drop off. Text made only
// of spaces gives an empty view.
std::string_view trim_spaces(std::string_view text) {
  const std::size_t begin = skip_spaces(text, 0);
  std::size_t end = begin;
  for (std::size_t pos = begin; pos < text.size();) {
    const CodePoint cp = decode_at(text, pos);
    pos += cp.size;
    if (!is_space_char(cp.value)) end = pos;
  }
  return text.substr(begin, end - begin);
}

}  // namespace wv
