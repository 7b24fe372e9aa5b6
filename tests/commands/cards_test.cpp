/*
 * Runs the card commands (create_card, update_card, list_cards, reorder_cards, delete_card,
 * delete_project) through a command fixture against a database that SetUp seeds for every test.
 * The helpers wrap each command's JSON argument shape and read columns straight from the cards
 * table, so a test can compare the command's answer with what was stored. The tests cover
 * positions counted per project, the exact record a create answers, refusals that must store
 * nothing, updates that write only present fields or stop at a failing field, hash-checked
 * updates, and what deleting linked rows does to cards.
 */
#include <gtest/gtest.h>

#include "commands/text_bases.h"
#include "support/fixture.h"
#include "support/updates.h"

namespace wv {
namespace {

// Two projects; the first has two Blueprints with one function each.
class Cards : public ::testing::Test {
 protected:
  // Every test relies on these rows: p1 holds both blueprints and both functions, so f1/f2 and
  // b1/b2 are valid links, while p2 has none and serves as a second project whose positions are
  // counted separately.
  void SetUp() override {
    f.db().exec(
        "INSERT INTO projects (id, name, directory) VALUES ('p1', 'P1', 'P1'), ('p2', 'P2', "
        "'P2');"
        "INSERT INTO blueprints (id, project_id, name) VALUES ('b1', 'p1', 'BP_One'), ('b2', "
        "'p1', 'BP_Two');"
        "INSERT INTO functions (id, blueprint_id, name) VALUES ('f1', 'b1', 'Fire'), ('f2', "
        "'b2', 'Jump');");
  }

  // create_card takes its fields nested under "input"; this wraps them and returns f.ok's answer
  // for the call.
  json create(const json& input) { return f.ok("create_card", json{{"input", input}}.dump()); }

  // A note card carries only the fields the command requires, which keeps the ordering tests free
  // of link columns; the project defaults to p1.
  std::string create_id(const std::string& title, const std::string& project = "p1") {
    return create({{"project_id", project}, {"kind", "note"}, {"title", title}})["id"];
  }

  json update(const std::string& id, const json& input) {
    return f.ok("update_card", json{{"id", id}, {"input", input}}.dump());
  }

  // The titles come back in list order, which is what the ordering tests compare; list_cards takes
  // the camelCase "projectId", unlike the snake_case fields inside "input".
  std::vector<std::string> titles(const std::string& project = "p1") {
    std::vector<std::string> out;
    for (const auto& card : f.ok("list_cards", json{{"projectId", project}}.dump())) {
      out.push_back(card["title"]);
    }
    return out;
  }

  // The position is read from the table rather than from a command answer, so it can be checked
  // after reorder_cards, which answers null.
  std::int64_t position(const std::string& id) {
    return f.db().one("SELECT order_index FROM cards WHERE id = ?1", id).integer(0);
  }

  std::int64_t stored_count() { return f.db().one("SELECT COUNT(*) FROM cards").integer(0); }

  test::CommandFixture f;
};

// The input carries an empty title and an unknown "extra" field; neither causes an error, and
// "extra" must not show up among the stored keys.
TEST_F(Cards, NewCardAnswersTheStoredRecord) {
  const Outcome outcome = f.invoke("create_card", R"({"input": {"project_id": "p1",
      "kind": "bug", "title": "", "blueprint_id": "b1", "function_id": "f1", "extra": 5}})");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  // The key list below is compared in order, so it depends on ojson keeping keys in the order the
  // answer holds them.
  const ojson card = ojson::parse(outcome.body);

  std::vector<std::string> keys;
  for (const auto& [key, value] : card.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "project_id", "kind", "status", "title", "body",
                                            "blueprint_id", "function_id", "created_by",
                                            "order_index", "created_at", "updated_at"}));
  // status "open", created_by "user" and a null body are the values the command fills in when the
  // input leaves them out, and the id is expected to be 36 characters long.
  const std::string id = card["id"];
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(card["status"], "open");
  EXPECT_EQ(card["title"], "");
  EXPECT_TRUE(card["body"].is_null());
  EXPECT_EQ(card["blueprint_id"], "b1");
  EXPECT_EQ(card["function_id"], "f1");
  EXPECT_EQ(card["created_by"], "user");
  // The first card of an empty project gets position 1, and both stamps hold the same value on
  // creation.
  EXPECT_EQ(card["order_index"], 1);
  EXPECT_EQ(card["created_at"], card["updated_at"]);
}

// A new card goes one past the largest position in its own project: a and b get 1 and 2, and p2's
// first card gets 1 again. After reordering c, a, b the stored positions are 0, 1, 2, so d gets 2
// + 1 = 3.
TEST_F(Cards, NewCardsGoToTheEndOfTheirProject) {
  const std::string a = create_id("a");
  const std::string b = create_id("b");
  EXPECT_EQ(position(a), 1);
  EXPECT_EQ(position(b), 2);
  EXPECT_EQ(position(create_id("other", "p2")), 1);

  const std::string c = create_id("c");
  // reorder_cards is given only ids and numbers them from 0 in the order given; it answers null.
  EXPECT_TRUE(f.ok("reorder_cards", json{{"orderedIds", {c, a, b}}}.dump()).is_null());
  EXPECT_EQ(titles(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(position(c), 0);
  EXPECT_EQ(position(b), 2);
  EXPECT_EQ(position(create_id("d")), 3);
}

// Each case stores one card and then overwrites its order_index with a raw SQL literal, producing
// text and fractional values that the command itself never writes. A stored 4 gives 5, while -5,
// 'zzz', '7abc' and 2.5 all give 1.
TEST_F(Cards, PositionStartsAfterZeroWhateverIsStored) {
  // Positions below zero, or a largest value that is not an integer, put the new card at 1.
  struct Case {
    const char* stored;
    std::int64_t expected;
  };
  const Case cases[] = {{"4", 5}, {"-5", 1}, {"'zzz'", 1}, {"'7abc'", 1}, {"2.5", 1}};
  for (const auto& c : cases) {
    // Emptying the table before each case leaves the card overwritten below as the only one whose
    // position counts.
    f.db().exec("DELETE FROM cards");
    const std::string a = create_id("a");
    f.db().exec(wv::format("UPDATE cards SET order_index = {}", c.stored));
    const Outcome outcome =
        f.invoke("create_card", R"({"input": {"project_id": "p1", "kind": "note", "title": "b"}})");
    ASSERT_TRUE(outcome.ok) << c.stored << " -> " << outcome.body;
    EXPECT_EQ(json::parse(outcome.body)["order_index"], c.expected) << c.stored;
  }
}

// The trigger aborts any UPDATE that touches order_index, so both creates succeeding shows the
// position is written by the insert itself; b at 2 confirms a was stored at 1.
TEST_F(Cards, CardIsStoredWithItsPlaceInOneWrite) {
  // Placing a card in a second write could fail after the card was stored, leaving it behind
  // an error; a refused position change shows whether that write exists.
  f.db().exec(
      "CREATE TRIGGER no_moves BEFORE UPDATE OF order_index ON cards "
      "BEGIN SELECT RAISE(ABORT, 'position is fixed'); END;");
  create_id("a");
  const std::string b = create_id("b");
  EXPECT_EQ(stored_count(), 2);
  EXPECT_EQ(position(b), 2);
}

// Listing sorts by order_index and breaks ties by created_at, oldest first. Here both cards sit at
// 4, so older (100) comes before newer (200), and first at 0 leads.
TEST_F(Cards, EqualPositionsListOlderCardsFirst) {
  const std::string newer = create_id("newer");
  const std::string older = create_id("older");
  f.db().run("UPDATE cards SET order_index = 4, created_at = 200 WHERE id = ?1", newer);
  f.db().run("UPDATE cards SET order_index = 4, created_at = 100 WHERE id = ?1", older);
  const std::string first = create_id("first");
  f.db().run("UPDATE cards SET order_index = 0 WHERE id = ?1", first);
  EXPECT_EQ(titles(), (std::vector<std::string>{"first", "older", "newer"}));
  // A project that does not exist lists as empty rather than failing.
  EXPECT_TRUE(titles("no such project").empty());
}

// The cases cover three kinds of refusal: CHECK failures raised by the database for a bad
// created_by or kind, lookups that find no project or function, and argument decoding errors for
// missing or mistyped fields. Each error is matched as a substring.
TEST_F(Cards, CreateRefusalsStoreNothing) {
  struct Case {
    json input;
    std::string error;
  };
  const Case cases[] = {
      {{{"project_id", "p1"}, {"kind", "note"}, {"title", "t"}, {"created_by", "robot"}},
       "CHECK constraint failed"},
      {{{"project_id", "p1"}, {"kind", "idea"}, {"title", "t"}}, "CHECK constraint failed"},
      {{{"project_id", "nope"}, {"kind", "note"}, {"title", "t"}},
       "Project not found: Query returned no rows"},
      {{{"project_id", "p1"}, {"kind", "note"}, {"title", "t"}, {"function_id", "nope"}},
       "Function not found: Query returned no rows"},
      {{{"project_id", "p1"}, {"title", "t"}},
       "invalid args `input` for command `create_card`: missing field `kind`"},
      {{{"title", "t"}},
       "invalid args `input` for command `create_card`: missing field `project_id`"},
      {{{"project_id", "p1"}, {"kind", "note"}, {"title", nullptr}},
       "invalid args `input` for command `create_card`: invalid type: null, expected a string"},
      {{{"project_id", "p1"}, {"kind", "note"}, {"title", "t"}, {"body", 3}},
       "invalid args `input` for command `create_card`: invalid type: integer `3`, expected a "
       "string"},
  };
  for (const auto& c : cases) {
    const std::string error = f.error("create_card", json{{"input", c.input}}.dump());
    EXPECT_NE(error.find(c.error), std::string::npos) << c.input << " -> " << error;
  }
  // Arguments with no "input" at all get a message of their own, and this one is matched in full.
  EXPECT_EQ(f.error("create_card", "{}"),
            "invalid args `input` for command `create_card`: command create_card missing required "
            "key input");
  // No refusal leaves a row behind, including the CHECK failures that only the database itself
  // detects.
  EXPECT_EQ(stored_count(), 0);
}

// A null created_by falls back to "user" exactly as an absent one does, while "ai" is kept; the
// refusal test shows that another value such as "robot" fails the CHECK.
TEST_F(Cards, CreatorIsUserUnlessAiIsGiven) {
  const json base = {{"project_id", "p1"}, {"kind", "feature"}, {"title", "t"}};
  json with_null = base;
  with_null["created_by"] = nullptr;
  json with_ai = base;
  with_ai["created_by"] = "ai";
  EXPECT_EQ(create(base)["created_by"], "user");
  EXPECT_EQ(create(with_null)["created_by"], "user");
  EXPECT_EQ(create(with_ai)["created_by"], "ai");
}

// Each case gives the raw input, the fields expected to differ from the created card, and a flag
// that is true exactly when some field changes. A null kind, status or title leaves that field
// alone, a null blueprint_id, function_id or body clears the column, and the unknown "other" is
// ignored.
TEST_F(Cards, UpdateWritesPresentFieldsAndClearsNullLinks) {
  // The changes are to the card as created.
  const test::StampedUpdate cases[] = {
      {"{}", json::object(), false},
      {R"({"kind": null, "status": null, "title": null})", json::object(), false},
      {R"({"blueprint_id": null})", {{"blueprint_id", nullptr}}, true},
      {R"({"function_id": null})", {{"function_id", nullptr}}, true},
      {R"({"body": null})", {{"body", nullptr}}, true},
      {R"({"body": ""})", {{"body", ""}}, true},
      {R"({"title": "", "status": "done", "kind": "design"})",
       {{"title", ""}, {"status", "done"}, {"kind", "design"}},
       true},
      {R"({"blueprint_id": "b2", "function_id": "f2", "other": 1})",
       {{"blueprint_id", "b2"}, {"function_id", "f2"}},
       true},
  };
  for (const auto& c : cases) {
    json card = create({{"project_id", "p1"},
                        {"kind", "bug"},
                        {"title", "T"},
                        {"body", "B"},
                        {"blueprint_id", "b1"},
                        {"function_id", "f1"}});
    const std::string id = card["id"];
    // Zeroing updated_at in the row and in the expected card lets a changed stamp show as a
    // difference from 0 without depending on the clock.
    f.db().run("UPDATE cards SET updated_at = 0 WHERE id = ?1", id);
    card["updated_at"] = 0;
    test::expect_stamped_update(f, "update_card", card, c);
  }
}

// The card is created as a note. kind "bug" is written and then status "closed" fails the CHECK,
// so the row ends with kind bug, status still open and the title unchanged: the fields are written
// one after another, and the first failure stops the rest.
TEST_F(Cards, UpdateStopsAtTheFirstFailingField) {
  const std::string id = create_id("T");
  const std::string error =
      f.error("update_card",
              json{{"id", id}, {"input", {{"kind", "bug"}, {"status", "closed"}, {"title", "New"}}}}
                  .dump());
  EXPECT_NE(error.find("CHECK constraint failed"), std::string::npos) << error;
  const Statement row = f.db().one("SELECT kind, status, title FROM cards WHERE id = ?1", id);
  EXPECT_EQ(row.text(0), "bug");
  EXPECT_EQ(row.text(1), "open");
  EXPECT_EQ(row.text(2), "T");

  // An unknown id is reported as a missing card, but a wrongly typed field fails argument decoding
  // first, even for that unknown id.
  EXPECT_EQ(f.error("update_card", R"({"id": "x", "input": {"title": "y"}})"),
            "Card not found: Query returned no rows");
  EXPECT_EQ(f.error("update_card", R"({"id": "x", "input": {"title": 1}})"),
            "invalid args `input` for command `update_card`: invalid type: integer `1`, expected "
            "a string");
}

// The pane's title, kind and links are written, like its description, only over what the
// pane read; a link read as none is read as the empty text.
TEST_F(Cards, FieldsChangedElsewhereAreNotWrittenOver) {
  struct Case {
    const char* field;
    json elsewhere;  // what another page stored after this one read the card
    // read is the value the pane saw, where "" stands for a link that was none; mine is the value
    // the pane wants to write.
    const char* read;
    json mine;
  };
  const Case cases[] = {
      {"title", "Theirs", "T", "Mine"},      {"kind", "feature", "bug", "design"},
      {"blueprint_id", "b2", "b1", nullptr}, {"function_id", nullptr, "f1", "f2"},
      {"blueprint_id", "b1", "", "b2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string id = create({{"project_id", "p1"}, {"kind", "bug"}, {"title", "T"}})["id"];
    // The first update stores what the pane read (an empty read is stored as null), and the second
    // stands for another page changing the field afterwards.
    update(id, {{c.field, c.read[0] ? json(c.read) : json(nullptr)}});
    update(id, {{c.field, c.elsewhere}});

    // baseHashes carries the text_hash of what the pane read. Because the stored value now
    // differs, the whole update is refused, and the status "done" sent alongside is not written
    // either.
    const json args = {{"id", id},
                       {"input", {{c.field, c.mine}, {"status", "done"}}},
                       {"baseHashes", {{c.field, text_hash(c.read)}}}};
    EXPECT_EQ(f.error("update_card", args.dump()), std::string("Text changed: ") + c.field);
    const json stored = f.ok("list_cards", R"({"projectId": "p1"})").back();
    EXPECT_EQ(stored[c.field], c.elsewhere);
    EXPECT_EQ(stored["status"], "open");

    // Retrying with the hash of the current stored value succeeds; a stored null link is hashed as
    // the empty text, as the pane would read it.
    const json again = {
        {"id", id},
        {"input", {{c.field, c.mine}}},
        {"baseHashes",
         {{c.field, text_hash(c.elsewhere.is_string() ? c.elsewhere.get<std::string>() : "")}}}};
    EXPECT_EQ(f.ok("update_card", again.dump())[c.field], c.mine);
  }
}

// Deleting or reordering ids that match no card, or reordering an empty list, answers null just as
// a real change does.
TEST_F(Cards, UnknownIdsAreNoError) {
  EXPECT_TRUE(f.ok("delete_card", R"({"id": "nope"})").is_null());
  EXPECT_TRUE(f.ok("reorder_cards", R"({"orderedIds": ["nope", "gone"]})").is_null());
  EXPECT_TRUE(f.ok("reorder_cards", R"({"orderedIds": []})").is_null());

  const std::string id = create_id("kept");
  EXPECT_TRUE(f.ok("delete_card", json{{"id", id}}.dump()).is_null());
  EXPECT_EQ(stored_count(), 0);
}

// Both cards link b1 and f1, and a third card lives in p2 so the project delete can be seen to
// spare it.
TEST_F(Cards, DeletingLinkedRowsClearsLinks) {
  const json both = {{"project_id", "p1"},
                     {"kind", "note"},
                     {"title", "t"},
                     {"blueprint_id", "b1"},
                     {"function_id", "f1"}};
  const std::string by_function = create(both)["id"];
  const std::string by_blueprint = create(both)["id"];
  create_id("other project", "p2");

  // These deletes are plain SQL rather than commands, so clearing the links comes from the
  // database schema: removing f1 nulls only function_id and keeps blueprint_id.
  f.db().exec("DELETE FROM functions WHERE id = 'f1'");
  Statement row =
      f.db().one("SELECT blueprint_id, function_id FROM cards WHERE id = ?1", by_function);
  EXPECT_EQ(row.optional_text(0), "b1");
  EXPECT_TRUE(row.is_null(1));

  f.db().exec("DELETE FROM blueprints WHERE id = 'b1'");
  row = f.db().one("SELECT blueprint_id FROM cards WHERE id = ?1", by_blueprint);
  EXPECT_TRUE(row.is_null(0));

  // Deleting p1 removes its cards as well, leaving only the p2 card.
  f.ok("delete_project", R"({"id": "p1"})");
  EXPECT_EQ(stored_count(), 1);
}

}  // namespace
}  // namespace wv
