/*
 * Classifies code points as word or space characters and scans UTF-8 text by those classes. Each
 * scan decodes one code point at a time with decode_utf8 and advances by its byte size, so
 * positions in and out are byte offsets and a scan started on a boundary stops on one. The file
 * also brings text to NFC through ICU.
 */
#include "lib/unicode.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace wv {
bool is_word_char(char32_t c) {
  // ASCII is answered without any ICU lookup: only letters, digits and underscore count.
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

std::size_t word_end(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const CodePoint cp = decode_utf8(text, pos);
    if (!is_word_char(cp.value)) break;
    pos += cp.size;
  }
  return pos;
}

std::size_t skip_spaces(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const CodePoint cp = decode_utf8(text, pos);
    if (!is_space_char(cp.value)) break;
    pos += cp.size;
  }
  return pos;
}

std::string_view trim_spaces(std::string_view text) {
  const std::size_t begin = skip_spaces(text, 0);
  std::size_t end = begin;
  // Keeps end just past the last non-space character, so inner spaces stay; on all-space text end
  // stays at begin and the result is empty.
  for (std::size_t pos = begin; pos < text.size();) {
    const CodePoint cp = decode_utf8(text, pos);
    pos += cp.size;
    if (!is_space_char(cp.value)) end = pos;
  }
  return text.substr(begin, end - begin);
}

std::string nfc_text(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // ASCII text is already in NFC. Invalid UTF-8 is returned unchanged rather than handed to ICU,
  // and any ICU failure below likewise returns the input as it is.
  if (ascii || !is_valid_utf8(text)) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::string(text);
  const icu::UnicodeString composed =
      nfc->normalize(icu::UnicodeString::fromUTF8(
                         icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
                     status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  composed.toUTF8String(out);
  return out;
}

}  // namespace wv
