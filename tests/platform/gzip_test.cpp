/*
 * Checks that text compressed with gzip and inflated again with gunzip comes back byte for byte,
 * for an empty input, a single byte, a long repetitive text and barely compressible bytes.
 */
#include "platform/gzip.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace wv {
namespace {

std::string random_bytes(std::size_t size) {
  // The fixed seed gives the same bytes, and so the same test, on every run.
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

TEST(GzipTest, InflatesBackToTheText) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"an empty text", ""},
      {"one byte", "x"},
      {"a long repetitive text", std::string(3'000'000, 'a')},
      // Barely compressible: the stream spans several output pieces.
      {"random bytes", random_bytes(700'000)},
  };
  for (const auto& c : cases) {
    const auto inflated = gunzip(gzip(c.text), c.text.size());
    const auto* text = std::get_if<std::string>(&inflated);
    // gunzip answers a variant, so anything but a string fails the case here and ends the test
    // before the dereference below.
    ASSERT_NE(text, nullptr) << c.what;
    EXPECT_EQ(*text, c.text) << c.what;
  }
}

}  // namespace
}  // namespace wv
