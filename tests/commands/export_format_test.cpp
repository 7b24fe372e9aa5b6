/*
 * Table-driven checks of the export's text helpers: cleaning file names, forming card file stems,
 * cutting text to a byte budget, choosing unique stems inside one folder, writing numbers, laying
 * out JSON and writing percentages. Each test walks a table of inputs and expected results and
 * streams the input into any failure message, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "commands/export.h"
#include "commands/export_files.h"
#include "support/text.h"

namespace wv {
namespace {

using test::repeat;

TEST(ExportFormat, FileNames) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"A/B: C?", "A_B_ C_"},
      {"  Padded Name \t", "Padded Name"},
      {"\u3000wide\u00a0", "wide"},
      {"\"*/:<>?\\|", "_________"},
      {"Init?", "Init_"},
      {"..", "__"},
      {".", "_"},
      {" .. ", "__"},
      {"...", "..."},
      {".hidden", ".hidden"},
      {"../../etc", ".._.._etc"},
      {std::string("a\0b", 3), "a_b"},
      {"CON", "CON"},
      {"", ""},
      {"   ", ""},
      {"Ünïcode ✓", "Ünïcode ✓"},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize_file_name(c.name), c.expected) << c.name;
}

// The stem is the cleaned title, '_', and at most eight characters of the id, cleaned as well. For
// "../../x/y" the first eight are "../../x/", which clean to ".._.._x_". With the empty title that
// gives "_.._.._x_".
TEST(ExportFormat, CardFileStemUsesTheFirstEightIdCharacters) {
  EXPECT_EQ(card_file_stem("Jump: fix", "3f2a9c1e-0000-4000-8000-000000000000"),
            "Jump_ fix_3f2a9c1e");
  EXPECT_EQ(card_file_stem("Short", "abc"), "Short_abc");
  EXPECT_EQ(card_file_stem("", "../../x/y"), "_.._.._x_");
}

// The cut backs up to the last whole UTF-8 character that fits. "漢字" is 6 bytes, so a limit of 5
// keeps "漢" (3 bytes). 100 "漢" are 300 bytes, and 255 keeps exactly 85. Bytes that are not UTF-8
// are cut one by one.
TEST(ExportFormat, CutBetweenCharacters) {
  struct Case {
    std::string text;
    std::size_t max_bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", 2, "ab"},
      {"abc", 9, "abc"},
      {"é", 1, ""},
      {"aé", 2, "a"},
      {"漢字", 5, "漢"},
      {"🎮x", 3, ""},
      {"\xff\xfe", 1, "\xff"},
      {repeat("漢", 100), 255, repeat("漢", 85)},
  };
  for (const Case& c : cases) EXPECT_EQ(cut_to_bytes(c.text, c.max_bytes), c.expected) << c.text;
}

// The budget per stem is 255 bytes minus the extension. 300 'a' with 5 extension bytes keep 250.
// 250 bytes hold 83 "漢", and with " (2)" only 82 (246 bytes). The kept suffix "_1234abcd" (9
// bytes) leaves 243 bytes for "é" (2 bytes each), so 121; with " (2)" it leaves 239, so 119.
TEST(ExportFormat, FolderFileStems) {
  struct Case {
    std::string what;
    std::vector<WantedName> wanted;
    std::size_t extension_bytes;
    std::string reserved;  // the empty name is refused anyway
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"free names stay", {{"A", ""}, {"B", ""}, {"a", ""}}, 5, "", {"A", "B", "a"}},
      {"repeats count up", {{"A", ""}, {"A", ""}, {"A", ""}}, 5, "", {"A", "A (2)", "A (3)"}},
      {"a numbered name another item has is skipped",
       {{"A", ""}, {"A", ""}, {"A (2)", ""}},
       5,
       "",
       {"A", "A (3)", "A (2)"}},
      {"a reserved name is never taken",
       {{"_blueprint", ""}, {"_blueprint", ""}, {"x", ""}},
       5,
       "_blueprint",
       {"_blueprint (2)", "_blueprint (3)", "x"}},
      {"an empty name is never taken", {{"", ""}, {"", ""}}, 5, "", {" (2)", " (3)"}},
      {"long names are cut", {{repeat("a", 300), ""}}, 5, "", {repeat("a", 250)}},
      {"a folder has no extension", {{repeat("a", 300), ""}}, 0, "", {repeat("a", 255)}},
      {"the cut falls between characters",
       {{repeat("漢", 100), ""}, {repeat("漢", 100) + "!", ""}},
       5,
       "",
       {repeat("漢", 83), repeat("漢", 82) + " (2)"}},
      {"the kept part and the number survive the cut",
       {{repeat("é", 200), "_1234abcd"}, {repeat("é", 200), "_1234abcd"}},
       3,
       "",
       {repeat("é", 121) + "_1234abcd", repeat("é", 119) + "_1234abcd (2)"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folder_file_stems(c.wanted, c.extension_bytes, {c.reserved}), c.expected) << c.what;
  }
}

// Every finite value shows a decimal point or an exponent. 1e15 is still written out but 1e16
// switches to an exponent, and 0.00001 stays plain while 1e-6 does not. The sign of -0.0 survives,
// and infinity and NaN become "null".
TEST(ExportFormat, Numbers) {
  struct Case {
    double value;
    std::string expected;
  };
  const Case cases[] = {
      {120, "120.0"},
      {-40.5, "-40.5"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e-7, "1.5e-7"},
      {0.00001, "0.00001"},
      {1e-6, "1e-6"},
      {123456.789, "123456.789"},
      {1.2345e20, "1.2345e20"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(float_text(c.value), c.expected) << c.value;
}

// Keys come out in byte order, so "Upper" precedes "alpha". Members are indented by two spaces per
// level, and empty containers stay on one line. Doubles keep ".0" while integers do not, non-ASCII
// text is written raw, and no newline follows the closing brace.
TEST(ExportFormat, DocumentLayout) {
  const json doc = {
      {"zeta", 1},        {"alpha", json::array()},        {"mid", json::object()},
      {"Upper", nullptr}, {"list", {1.0, "t\"x\n", true}}, {"nested", {{"b", 2}, {"a", "é"}}}};
  EXPECT_EQ(export_json_text(doc),
            "{\n"
            "  \"Upper\": null,\n"
            "  \"alpha\": [],\n"
            "  \"list\": [\n"
            "    1.0,\n"
            "    \"t\\\"x\\n\",\n"
            "    true\n"
            "  ],\n"
            "  \"mid\": {},\n"
            "  \"nested\": {\n"
            "    \"a\": \"é\",\n"
            "    \"b\": 2\n"
            "  },\n"
            "  \"zeta\": 1\n"
            "}");
  EXPECT_EQ(export_json_text(json::object()), "{}");
}

// Ties go to the even neighbour: 1/8 = 12.5 gives 12, 3/8 = 37.5 gives 38, 3/200 = 1.5 gives 2 and
// 5/200 = 2.5 also gives 2. A total of zero gives a dash rather than dividing.
TEST(ExportFormat, PercentageRoundsHalfToEven) {
  struct Case {
    std::int64_t with_bgl;
    std::int64_t total;
    std::string expected;
  };
  const Case cases[] = {
      {1, 8, "12%"},  {3, 8, "38%"},  {2, 3, "67%"},  {8, 8, "100%"}, {0, 5, "0%"},
      {1, 200, "0%"}, {3, 200, "2%"}, {5, 200, "2%"}, {0, 0, "—"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(percentage_text(c.with_bgl, c.total), c.expected) << c.with_bgl << "/" << c.total;
  }
}

}  // namespace
}  // namespace wv
