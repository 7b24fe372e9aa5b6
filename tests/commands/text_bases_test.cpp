/*
 * Tests the guard on text updates. A caller sends baseHashes, mapping a field to text_hash of the
 * text it read, and the command writes only if the stored text still matches. The tests run once
 * per entry of kTexts, a command with the table and field it updates. SetUp inserts one project,
 * card, design and step. Each case stores a text with store, sends an update carrying both the
 * field and a new title, and reads both back with stored(), so that a refusal can be seen to leave
 * the whole row untouched.
 */
#include "commands/text_bases.h"

#include <gtest/gtest.h>

#include "support/fixture.h"

namespace wv {
namespace {

// A text that a command can replace only over the text its caller read.
struct GuardedText {
  const char* command;
  const char* table;
  const char* field;
  // The id of the row that SetUp inserts into the table.
  const char* id;
  const char* misspelt;  // the field's name as a caller might get it wrong
  const char* known;     // the names the command's bases know, as its refusal lists them
};

// gtest prints the parameter through this overload, so failures name table.field rather than
// dumping bytes.
void PrintTo(const GuardedText& t, std::ostream* out) { *out << t.table << "." << t.field; }

// The design and the step each guard two texts, so each of them appears twice with the same list
// of known names.
constexpr GuardedText kTexts[] = {
    {"update_card", "cards", "body", "c1", "Body",
     "one of `kind`, `title`, `body`, `blueprint_id`, `function_id`"},
    {"update_design", "designs", "overview", "d1", "Overview", "`overview` or `notes`"},
    {"update_design", "designs", "notes", "d1", "note", "`overview` or `notes`"},
    {"update_design_step", "design_steps", "pseudocode", "s1", "Pseudocode",
     "`pseudocode` or `instructions`"},
    {"update_design_step", "design_steps", "instructions", "s1", "instruction",
     "`pseudocode` or `instructions`"},
};

// What the caller read, as the stored text it hashed; none sends no hash at all.
struct BaseCase {
  const char* name;
  std::optional<const char*> stored;  // null: the column holds NULL
  // null: the caller sends no baseHashes at all.
  std::optional<const char*> read;
  bool written;
};

// A NULL column compares as the empty text, so reading "" over NULL writes, while reading "" after
// "x" was stored is refused.
constexpr BaseCase kCases[] = {
    {"the text read is still stored", "old", "old", true},
    {"the text was changed since it was read", "newer", "old", false},
    {"no text read, as callers did before", "newer", std::nullopt, true},
    {"an absent text was read as the empty one", std::nullopt, "", true},
    {"an empty text was read over an absent one", "", "", true},
    {"a text read as empty has since been written", "x", "", false},
};

class TextBases : public ::testing::TestWithParam<GuardedText> {
 protected:
  void SetUp() override {
    // The inserted ids match the id fields of kTexts.
    f.db().exec(
        "INSERT INTO projects (id, name, directory) VALUES ('p1', 'P1', 'P1');"
        "INSERT INTO cards (id, project_id, title) VALUES ('c1', 'p1', 'T');"
        "INSERT INTO designs (id, project_id, title) VALUES ('d1', 'p1', 'T');"
        "INSERT INTO design_steps (id, design_id, title) VALUES ('s1', 'd1', 'T');");
  }

  void store(const std::optional<const char*>& text) {
    const GuardedText& t = GetParam();
    // Table and column names cannot be bound, so they are formatted in from the kTexts constants.
    // A nullopt text binds NULL.
    f.db().run(wv::format("UPDATE {} SET {} = ?1 WHERE id = ?2", t.table, t.field), text, t.id);
  }

  std::pair<std::optional<std::string>, std::string> stored() {
    const GuardedText& t = GetParam();
    const Statement row =
        f.db().one(wv::format("SELECT {}, title FROM {} WHERE id = ?1", t.field, t.table), t.id);
    // NULL in the field comes back as nullopt.
    return {row.optional_text(0), row.text(1)};
  }

  test::CommandFixture f;
};

// Pins the hex digests of two fixed inputs, each 64 lower-case digits.
TEST(TextHash, IsTheLowerCaseHexSha256OfTheBytes) {
  EXPECT_EQ(text_hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(text_hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_P(TextBases, WritesOnlyOverTheTextItsCallerRead) {
  const GuardedText& t = GetParam();
  for (const BaseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    store(c.stored);
    // A written case renames the row, so the title is reset to let a later refusal show it as
    // untouched.
    f.db().run(wv::format("UPDATE {} SET title = 'T' WHERE id = ?1", t.table), t.id);
    json args = {{"id", t.id}, {"input", {{t.field, "mine"}, {"title", "Renamed"}}}};
    // The base is the hash of what this case pretends the caller read.
    if (c.read) args["baseHashes"] = {{t.field, text_hash(*c.read)}};

    const Outcome outcome = f.invoke(t.command, args.dump());
    if (c.written) {
      ASSERT_TRUE(outcome.ok) << outcome.body;
      EXPECT_EQ(json::parse(outcome.body)[t.field], "mine");
      EXPECT_EQ(stored(), std::pair(std::optional<std::string>("mine"), std::string("Renamed")));
    } else {
      EXPECT_FALSE(outcome.ok);
      // The refusal names the field whose text changed.
      EXPECT_EQ(outcome.body, std::string("Text changed: ") + t.field);
      const std::optional<std::string> before =
          c.stored ? std::optional<std::string>(*c.stored) : std::nullopt;
      // Neither the text nor the title was written.
      EXPECT_EQ(stored(), std::pair(before, std::string("T")));
    }
  }
}

// A base that names no text of the command, or is no hash text_hash could have written, is
// refused with the arguments: written unchecked, or answered as a changed text, it would either
// write over another's change or have the caller merge a change that never was.
TEST_P(TextBases, RefusesBasesThatAreNotOnesBeforeAnythingIsWritten) {
  const GuardedText& t = GetParam();
  const std::string good = text_hash("old");
  std::string upper = good;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  // A ten-megabyte base is reported by its size rather than echoed back.
  const std::string huge(10 * 1024 * 1024, 'a');
  struct Case {
    const char* what;
    json bases;
    std::string error;
  };
  const std::string expected = " expected 64 lower-case hex digits";
  const Case cases[] = {
      {"an unknown name",
       {{t.misspelt, good}},
       wv::format("unknown field `{}`, expected {}", t.misspelt, t.known)},
      {"upper-case digits",
       {{t.field, upper}},
       wv::format("invalid value: string \"{}\",", upper) + expected},
      {"the empty text", {{t.field, ""}}, "invalid value: string \"\"," + expected},
      {"a leading blank",
       {{t.field, " " + good.substr(1)}},
       wv::format("invalid value: string \" {}\",", good.substr(1)) + expected},
      {"one digit short",
       {{t.field, good.substr(1)}},
       wv::format("invalid value: string \"{}\",", good.substr(1)) + expected},
      {"ten megabytes",
       {{t.field, huge}},
       wv::format("invalid value: string of {} bytes,", huge.size()) + expected},
      {"a number", {{t.field, 5}}, "invalid type: integer `5`, expected a string"},
  };
  // "old" is stored, so the good hash would match. Every refusal below comes from the shape of the
  // base alone.
  store("old");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const json args = {{"id", t.id},
                       {"input", {{t.field, "mine"}, {"title", "Renamed"}}},
                       {"baseHashes", c.bases}};
    EXPECT_EQ(f.error(t.command, args.dump()),
              wv::format("invalid args `baseHashes` for command `{}`: {}", t.command, c.error));
    // Nothing is written for any bad base.
    EXPECT_EQ(stored(), std::pair(std::optional<std::string>("old"), std::string("T")));
  }
}

TEST_P(TextBases, AMissingItemIsSaidToBeGoneBeforeItsText) {
  const GuardedText& t = GetParam();
  // No row has the id "gone". The base is the one that matches an absent text in the cases above,
  // yet the answer is that the item is not found.
  const json args = {
      {"id", "gone"}, {"input", {{t.field, "mine"}}}, {"baseHashes", {{t.field, text_hash("")}}}};
  EXPECT_NE(f.error(t.command, args.dump()).find("not found"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextBases, ::testing::ValuesIn(kTexts), [](const auto& info) {
  // Names each instance after its table and field, for example cards_body.
  return std::string(info.param.table) + "_" + info.param.field;
});

}  // namespace
}  // namespace wv
