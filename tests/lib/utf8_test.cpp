/*
 * Checks the UTF-8 helpers: whether bytes are valid, their repair with U+FFFD, and stepping
 * through text one character at a time.
 */
#include "lib/utf8.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

struct Utf8Case {
  std::string bytes;
  bool valid;
  std::string lossy;
};

TEST(Utf8, ValidityAndReplacement) {
  // Bytes that cannot form a valid sequence each get a replacement, so the overlong pair gives
  // two, the surrogate three and the sequence past U+10FFFF four, while a sequence merely cut
  // short gives one.
  const Utf8Case cases[] = {
      {"plain", true, "plain"},
      {"\xC3\xA9t\xC3\xA9", true, "\xC3\xA9t\xC3\xA9"},
      {"\xEF\xBF\xBD", true, "\xEF\xBF\xBD"},          // U+FFFD itself
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},  // four bytes
      {"a\xFF"
       "b",
       false,
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF4\x90\x80\x80", false,
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      {"\xE2\x82", false, "\xEF\xBF\xBD"},                   // cut short: one replacement
      {"\xE2\x82"
       "x",
       false,
       "\xEF\xBF\xBD"
       "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(utf8_lossy(c.bytes), c.lossy) << c.bytes;
  }
}

TEST(Utf8, DecodesCharactersAndStepsOverBrokenBytes) {
  const std::string text = "a\xC3\xA9\xFF\xE2\x82\xAC";
  std::vector<std::pair<char32_t, std::size_t>> seen;
  for (std::size_t pos = 0; pos < text.size();) {
    // The lone 0xFF comes back as U+FFFD of size 1, so the loop steps one byte and then decodes
    // the euro sign whole.
    const CodePoint cp = decode_utf8(text, pos);
    seen.emplace_back(cp.value, cp.size);
    pos += cp.size;
  }
  const std::vector<std::pair<char32_t, std::size_t>> expected = {
      {U'a', 1}, {U'\u00E9', 2}, {U'\uFFFD', 1}, {U'\u20AC', 3}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace wv
