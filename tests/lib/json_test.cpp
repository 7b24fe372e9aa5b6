/*
 * Exercises the JSON layer through its public calls. parse_json builds a value and can note
 * repeated keys as paths, read_json<T> maps a value onto C++ types or fields() records and throws
 * Error with exact texts, and repeated_field<T> matches noted paths to a type. The writers are
 * checked as well, chiefly that write_compact_json appends what parsing and then to_json_text
 * would give, and refuses what parse_json refuses.
 */
#include "lib/json.h"

#include <gtest/gtest.h>

#include <functional>

namespace wv {
namespace {

// The order in fields() also fixes each field's position when a Pair is given as an array, and
// kName is the name that error texts use.
struct Pair {
  std::string name;
  std::optional<std::string> note;
  // An empty outer value means the key was absent; an outer value holding nullopt means the key
  // was given as null.
  std::optional<std::optional<std::string>> link;

  static constexpr std::string_view kName = "Pair";
  static constexpr auto fields() {
    return std::tuple{field("name", &Pair::name), field("note", &Pair::note),
                      field("link", &Pair::link)};
  }
};

struct ReadCase {
  const char* input;
  std::function<void(const json&)> read;
  const char* error;  // nullptr: reads
};

// Lets cases of different target types share one table; the read result is dropped, so only a
// throw matters.
template <class T>
std::function<void(const json&)> as() {
  return [](const json& v) { read_json<T>(v); };
}

TEST(JsonReader, AnswersTheReadersTexts) {
  // The array form of Pair needs exactly three elements, unknown keys such as stray are skipped,
  // and out-of-range integers get "invalid value" where floats like 8080.0 get "invalid type".
  const ReadCase cases[] = {
      {"5", as<std::string>(), "invalid type: integer `5`, expected a string"},
      {"null", as<bool>(), "invalid type: null, expected a boolean"},
      {"1", as<bool>(), "invalid type: integer `1`, expected a boolean"},
      {"\"yes\"", as<bool>(), "invalid type: string \"yes\", expected a boolean"},
      {"true", as<bool>(), nullptr},
      {"70000", as<std::uint16_t>(), "invalid value: integer `70000`, expected u16"},
      {"-1", as<std::uint16_t>(), "invalid value: integer `-1`, expected u16"},
      {"65535", as<std::uint16_t>(), nullptr},
      {"0", as<std::uint16_t>(), nullptr},
      {"8080.0", as<std::uint16_t>(), "invalid type: floating point `8080.0`, expected u16"},
      {"1.5", as<std::int64_t>(), "invalid type: floating point `1.5`, expected i64"},
      {"-40", as<std::int64_t>(), nullptr},
      {"18446744073709551615", as<std::int64_t>(),
       "invalid value: integer `18446744073709551615`, expected i64"},
      {"null", as<std::optional<std::int64_t>>(), nullptr},
      {"[\"a\", 1]", as<std::vector<std::string>>(),
       "invalid type: integer `1`, expected a string"},
      {"\"a\"", as<std::vector<std::string>>(), "invalid type: string \"a\", expected a sequence"},
      {"{}", as<std::string>(), "invalid type: map, expected a string"},
      {"[]", as<std::string>(), "invalid type: sequence, expected a string"},
      {"{\"note\": \"n\"}", as<Pair>(), "missing field `name`"},
      {"\"x\"", as<Pair>(), "invalid type: string \"x\", expected struct Pair"},
      {"[\"a\"]", as<Pair>(), "invalid length 1, expected struct Pair with 3 elements"},
      {"[\"a\", null, null, 4]", as<Pair>(), "invalid length 4, expected fewer elements in array"},
      {"[\"a\", null, \"l\"]", as<Pair>(), nullptr},
      {"{\"name\": 5}", as<Pair>(), "invalid type: integer `5`, expected a string"},
      {"{\"name\": \"a\", \"stray\": 1}", as<Pair>(), nullptr},
  };
  for (const auto& c : cases) {
    const json value = parse_json(c.input);
    if (!c.error) {
      EXPECT_NO_THROW(c.read(value)) << c.input;
      continue;
    }
    // A read that should fail but returns is reported; only Error is caught, so any other
    // exception escapes and fails the test.
    try {
      c.read(value);
      ADD_FAILURE() << "read " << c.input;
    } catch (const Error& e) {
      EXPECT_EQ(e.message, c.error) << c.input;
    }
  }
}

TEST(JsonReader, OptionalFieldsKeepAbsentApartFromNull) {
  const auto absent = read_json<Pair>(parse_json(R"({"name": "a"})"));
  EXPECT_FALSE(absent.note);
  EXPECT_FALSE(absent.link);
  // note is a single optional, so null and absence both leave it empty; only link tells them
  // apart.
  const auto null = read_json<Pair>(parse_json(R"({"name": "a", "note": null, "link": null})"));
  EXPECT_FALSE(null.note);
  ASSERT_TRUE(null.link);
  EXPECT_FALSE(*null.link);
  const auto set = read_json<Pair>(parse_json(R"({"name": "a", "link": "x"})"));
  EXPECT_EQ(set.link, std::optional<std::string>("x"));
}

TEST(JsonParser, RefusesDeepNestingAndKeepsTheLastDuplicate) {
  // Nesting up to 127 arrays parses, 128 throws, and a long unclosed run also throws Error.
  EXPECT_NO_THROW(parse_json(std::string(127, '[') + std::string(127, ']')));
  EXPECT_THROW(parse_json(std::string(128, '[') + std::string(128, ']')), Error);
  EXPECT_THROW(parse_json(std::string(100000, '[')), Error);
  // The last of the duplicate keys wins, and dump writes keys in sorted order rather than text
  // order.
  EXPECT_EQ(parse_json(R"({"b": 1, "a": 2, "b": 3})").dump(), R"({"a":2,"b":3})");
  EXPECT_THROW(parse_json("{} x"), Error);
  EXPECT_THROW(parse_json(""), Error);
}

TEST(JsonParser, NotesRepeatedKeysWithTheirPath) {
  std::vector<KeyPath> repeated;
  const json value = parse_json(
      R"({"a": 1, "input": {"name": "x", "list": [{"k": 1, "k": 2}], "name": "y"}, "a": 2})",
      repeated);
  EXPECT_EQ(value["input"]["name"], "y");
  // Paths are listed in the order the repeats occur in the text, and an array element adds the
  // segment "[]".
  const std::vector<KeyPath> expected = {{"input", "list", "[]", "k"}, {"input", "name"}, {"a"}};
  EXPECT_EQ(repeated, expected);
}

TEST(JsonReader, ARepeatedFieldOfARecordFailsIt) {
  struct Case {
    const char* text;
    std::optional<std::string> pair;
    std::optional<std::string> list;
  };
  const Case cases[] = {
      {R"({"arg": {"name": "a", "name": "b"}})", "duplicate field `name`", std::nullopt},
      {R"({"arg": {"name": "a", "stray": 1, "stray": 2}})", std::nullopt, std::nullopt},
      {R"({"arg": [{"name": "a", "note": "x", "note": "y"}]})", std::nullopt,
       "duplicate field `note`"},
      {R"({"arg": {"name": "a"}, "arg": {"name": "b"}})", std::nullopt, std::nullopt},
  };
  // Only a type holding Pair at that place reports a repeated declared field; undeclared keys, a
  // repeated arg itself and plain json give nullopt.
  for (const auto& c : cases) {
    std::vector<KeyPath> repeated;
    parse_json(c.text, repeated);
    EXPECT_EQ(repeated_field<Pair>(repeated, "arg"), c.pair) << c.text;
    EXPECT_EQ(repeated_field<std::optional<Pair>>(repeated, "arg"), c.pair) << c.text;
    EXPECT_EQ(repeated_field<std::vector<Pair>>(repeated, "arg"), c.list) << c.text;
    EXPECT_EQ(repeated_field<json>(repeated, "arg"), std::nullopt) << c.text;
  }
}

// Whole doubles keep ".0", and NaN, which JSON cannot hold, is written as null.
TEST(JsonWriter, FloatsKeepAFraction) {
  EXPECT_EQ(to_json_text(ojson{{"x", 120.0}, {"y", 0.5}, {"z", NAN}}),
            R"({"x":120.0,"y":0.5,"z":null})");
}

// The text written while reading is the one a parsed value writes.
TEST(JsonWriter, CompactTextMatchesTheParsedValue) {
  const std::string cases[] = {
      R"( { "b" : 1 , "a" : [ true , false , null ] } )",
      R"({"b": 1, "a": 2, "b": 3, "a": {"z": 0, "y": [], "z": {}}})",
      R"([{"k": 1, "j": 2}, {"j": 3, "k": 4}, [], {}, [[{"c": "", "b": "", "a": ""}]]])",
      R"({"a\"b": 1, "a\\b": 2, "a\u0001": 3, "a": 4, "\u00e9": 5, "e": 6, "a\n": 7})",
      R"("tab\there \"quoted\" \\ \/ \u0000 \u001f \u007f \ud83d\ude00 \u00e9")",
      R"([0, -0, 1.0, 1.50, 1e2, 1E15, 2.5e-7, 12345678901234567890, 123456789012345678901, -9223372036854775808])",
      "null",
      R"({"same": 1, "same": 2, "same": 3})",
      "\t[\r\n]\n",
  };
  for (const std::string& text : cases) {
    // Starting from non-empty text shows that write_compact_json appends instead of replacing.
    std::string written = "prefix ";
    ASSERT_TRUE(write_compact_json(text, written)) << text;
    EXPECT_EQ(written, "prefix " + to_json_text(parse_json(text))) << text;
  }
}

TEST(JsonWriter, CompactTextRefusesWhatDoesNotParse) {
  // Empty text, an unclosed object, trailing text, a trailing comma, a non-UTF-8 byte, and nesting
  // past the depth limit.
  const std::string cases[] = {
      "", "{", "{} x", "[1,]", "\"\xFF\"", std::string(128, '[') + std::string(128, ']'),
  };
  for (const std::string& text : cases) {
    std::string written;
    EXPECT_FALSE(write_compact_json(text, written)) << text;
  }
  std::string written;
  EXPECT_TRUE(write_compact_json(std::string(127, '[') + std::string(127, ']'), written));
}

}  // namespace
}  // namespace wv
