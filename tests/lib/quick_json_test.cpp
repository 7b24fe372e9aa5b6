/*
 * Checks a fast SAX reader against nlohmann's parser by recording both readings' events, each
 * tagged with the byte offset the reading had reached, and comparing the lists. `by_nlohmann` and
 * `quickly` each build a Recorder on a cursor and run one reader, returning the events and whether
 * the text was taken. Valid text must give identical events and `done`. A refused event must stop
 * both readers at the same event, and text nlohmann rejects must give `unsure`. Randomly damaged
 * text must be taken by both readers or by neither.
 */
#include "lib/quick_json.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lib/json.h"

namespace wv {
namespace {

// Writes down every event with where the reading was, and refuses the event numbered
// `refuse_at` (counting from 0) if it comes.
struct Recorder {
  const char* begin;
  // Points at the reader's own cursor variable, so each event reads the position the reader had
  // reached at the moment it called back.
  const char* const* cursor;
  // The largest size_t, an index no event list here reaches, so by default no event is refused.
  std::size_t refuse_at = static_cast<std::size_t>(-1);
  std::vector<std::string> events;

  // The event's index is the list size before the push: with refuse_at 2 the third event is
  // recorded and then answered false, which tells the reader to stop.
  bool note(std::string event) {
    events.push_back(event + " @" + std::to_string(*cursor - begin));
    return events.size() - 1 != refuse_at;
  }
  bool null() { return note("null"); }
  bool boolean(bool value) { return note(value ? "true" : "false"); }
  bool number_integer(std::int64_t value) { return note("int " + std::to_string(value)); }
  bool number_unsigned(std::uint64_t value) { return note("uint " + std::to_string(value)); }
  bool number_float(double value, const std::string&) {
    char text[40];
    std::snprintf(text, sizeof text, "float %.17g", value);
    return note(text);
  }
  bool string(std::string& value) { return note("string " + value); }
  bool binary(json::binary_t&) { return note("binary"); }
  bool start_object(std::size_t) { return note("{"); }
  bool key(std::string& value) { return note("key " + value); }
  bool end_object() { return note("}"); }
  bool start_array(std::size_t) { return note("["); }
  bool end_array() { return note("]"); }
  // Recorded without a position and always answered false, so a reading that hits an error ends
  // there.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    events.push_back("error");
    return false;
  }
};

struct Reading {
  bool accepted = false;
  std::vector<std::string> events;
};

// The recorder and both iterators are given the address of the same `cursor`, and positions are
// read from it; accepted is sax_parse's own result.
Reading by_nlohmann(const std::string& text, std::size_t refuse_at = -1) {
  const char* cursor = text.data();
  Recorder recorder{text.data(), &cursor, refuse_at, {}};
  const TrackingIterator first(text.data(), &cursor);
  const TrackingIterator last(text.data() + text.size(), &cursor);
  const bool accepted = json::sax_parse(first, last, &recorder);
  return {accepted, recorder.events};
}

// The same recorder setup over the same bytes; only `done` counts as accepted, and the full result
// is returned so tests can tell `stopped` from `unsure`.
QuickRead quickly(const std::string& text, Reading& reading, std::size_t refuse_at = -1) {
  const char* cursor = text.data();
  Recorder recorder{text.data(), &cursor, refuse_at, {}};
  const QuickRead result =
      quick_sax_parse(text.data(), text.data() + text.size(), cursor, recorder);
  reading = {result == QuickRead::done, recorder.events};
  return result;
}

const char* const kValid[] = {
    "{}",
    "[]",
    " \t\r\n[ ] ",
    "[1, -0, 0, -5, 18446744073709551615, 18446744073709551616, -9223372036854775808, "
    "-9223372036854775809, 1.5, 1e3, 2E-2, -0.0, 1e-400, 1E+2]",
    R"(["a\"b\\c\/\b\f\n\r\t\u00e9\ud83d\ude00\u0000x"])",
    "[\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF \x7F\"]",
    R"({"a":{"b":[true,false,null]},"c":"","d":[[],{}],"e":-12.5e-1})",
    R"( { "k" : "v" , "n" : 7 } )",
    R"("top")",
    "12",
    "-3",
    "true",
    "null",
};

TEST(QuickJsonTest, ValidTextGivesNlohmannsEventsAtNlohmannsPositions) {
  for (const std::string text : kValid) {
    const Reading expected = by_nlohmann(text);
    ASSERT_TRUE(expected.accepted) << text;
    Reading quick;
    EXPECT_EQ(quickly(text, quick), QuickRead::done) << text;
    EXPECT_EQ(quick.events, expected.events) << text;
  }
}

// Both recorders push the refused event before answering false, so the lists compared include it
// and nothing after it.
TEST(QuickJsonTest, RefusedEventStopsBothReadingsAtTheSamePlace) {
  for (const std::string text : kValid) {
    // The unrefused reading gives how many events there are to refuse.
    const std::size_t count = by_nlohmann(text).events.size();
    for (std::size_t refuse = 0; refuse < count; ++refuse) {
      const Reading expected = by_nlohmann(text, refuse);
      Reading quick;
      EXPECT_EQ(quickly(text, quick, refuse), QuickRead::stopped) << text << " #" << refuse;
      EXPECT_EQ(quick.events, expected.events) << text << " #" << refuse;
    }
  }
}

// Each text is one nlohmann rejects; the quick reader must answer `unsure` rather than `done`,
// leaving the text to nlohmann.
TEST(QuickJsonTest, InvalidTextIsLeftToNlohmann) {
  const char* const invalid[] = {"",
                                 " ",
                                 "[1,]",
                                 R"({"a":1,})",
                                 "01",
                                 "1.",
                                 ".5",
                                 "-",
                                 "+1",
                                 "1e",
                                 "[1 2]",
                                 R"({"a" 1})",
                                 "{1:2}",
                                 "tru",
                                 "nul",
                                 "[true false]",
                                 "[1e999]",
                                 "[-1e999]",
                                 "[] []",
                                 "[",
                                 "{",
                                 "[}",
                                 "{]",
                                 R"(["abc)",
                                 R"(["\x"])",
                                 R"(["\u12G4"])",
                                 R"(["\ud800"])",
                                 R"(["\udc00"])",
                                 R"(["\ud800\u0041"])",
                                 "[\"\x01\"]",
                                 "[\"\xC0\x80\"]",
                                 "[\"\xED\xA0\x80\"]",
                                 "[\"\xF4\x90\x80\x80\"]",
                                 "[\"\xF5\x80\x80\x80\"]",
                                 "[\"\xE2\x82\"]",
                                 "[\"\x80\"]",
                                 "[nan]",
                                 "[Infinity]",
                                 R"({"a":1}})",
                                 "//\n[]",
                                 "[1,,2]"};
  for (const std::string text : invalid) {
    ASSERT_FALSE(by_nlohmann(text).accepted) << text;
    Reading quick;
    EXPECT_EQ(quickly(text, quick), QuickRead::unsure) << text;
  }
  // nlohmann skips a byte-order mark; the quick reader leaves such text to it.
  Reading quick;
  EXPECT_EQ(quickly("\xEF\xBB\xBF[]", quick), QuickRead::unsure);
}

// Random damage to a document that uses every kind of value: whatever the quick reader takes,
// nlohmann takes with the same events, and the reverse.
TEST(QuickJsonTest, DamagedTextIsReadAsNlohmannReadsIt) {
  // The sample holds objects, arrays, integers, a float, escapes, a surrogate pair, literals and
  // raw UTF-8, so edits reach every kind of value.
  const std::string sample =
      R"({"id":"A1","n":[1,-2,3.5e2,0],"s":"x\u00e9\n\ud83d\ude00","o":{"t":true,"f":false,)"
      "\"z\":null,\"u\":\"\xC3\xA9\xE2\x82\xAC\"}}";
  // Structural characters, number and literal letters, whitespace, a control byte, DEL and UTF-8
  // lead and continuation bytes.
  const std::string alphabet = "{}[],:\"\\/-+.0123456789eEtrufalsn \n\x01\x7F\xC3\xA9\xED\xF4u";
  // A fixed seed makes the 20000 rounds the same on every run, so a failure repeats.
  std::mt19937 random(20261214);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = sample;
    // One to three edits, each replacing, inserting before or erasing one byte; the sample is far
    // longer than three bytes, so text never empties and `% text.size()` stays defined.
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % text.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          text[at] = c;
          break;
        case 1:
          text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
          break;
        default:
          text.erase(at, 1);
      }
    }
    const Reading expected = by_nlohmann(text);
    Reading quick;
    const QuickRead result = quickly(text, quick);
    // `done` exactly when nlohmann accepts: `unsure` or `stopped` on accepted text fails, as does
    // `done` on rejected text.
    ASSERT_EQ(result == QuickRead::done, expected.accepted) << text;
    if (expected.accepted) {
      ++accepted;
      ASSERT_EQ(quick.events, expected.events) << text;
    }
  }
  // Enough of the damage leaves valid text for the comparison of events to mean something.
  EXPECT_GT(accepted, 1000);
}

}  // namespace
}  // namespace wv
