/*
 * Checks wv::format's placeholder filling, doubled-brace escaping, and that argument text is
 * inserted as it is.
 */
#include "lib/format.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

TEST(Format, PlaceholdersAndBraces) {
  EXPECT_EQ(wv::format("{} of {}", "one", 2), "one of 2");
  EXPECT_EQ(wv::format(R"({{"id": "{}"}})", "x"), R"({"id": "x"})");
  // A placeholder with no argument left becomes empty text.
  EXPECT_EQ(wv::format("{} {}", std::string("a")), "a ");
  EXPECT_EQ(wv::format("no args {}"), "no args ");
  EXPECT_EQ(wv::format("{}", std::int64_t{-5}), "-5");
  EXPECT_EQ(wv::format("{}", std::string_view("{}")), "{}");
}

}  // namespace
}  // namespace wv
