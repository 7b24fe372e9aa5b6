/*
 * Tests for import_project, which reads an exported folder into a new project and answers the new
 * project's id. The folder holds _project.json plus blueprints/, cards/, designs/ and cpp/. The
 * fixture writes files under "in" in the test directory, runs the command on it and reads the
 * tables back. The tests cover how each document maps to rows, which defaults replace missing or
 * mistyped values, that any failure leaves no rows, and that links, pipes and sockets are never
 * read through. split_front_matter, which every card passes through, is also tested directly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "commands/export_fixture.h"
#include "commands/import.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::pair<std::string, std::string>>;

class ImportProject : public ::testing::Test {
 protected:
  fs::path folder() const { return f.dir() / "in"; }

  void put(const std::string& path, std::string_view text) {
    test::put_file(folder() / path, text);
  }

  // Answers the raw outcome, for tests that expect a failure.
  Outcome run() {
    return f.invoke("import_project", json{{"importDir", folder().string()}}.dump());
  }

  std::string imported() {
    const Outcome outcome = run();
    EXPECT_TRUE(outcome.ok) << outcome.body;
    // On success the body is a JSON string holding the new project's id. On failure this returns
    // "" so the test goes on and reports its other checks.
    return outcome.ok ? parse_json(outcome.body).get<std::string>() : "";
  }

  std::int64_t count(const std::string& sql) { return f.db().one(sql).integer(0); }

  // NULL becomes the text "NULL", so the expected lists can tell it apart from empty text.
  std::vector<std::string> texts(const std::string& sql) {
    Statement stmt = f.db().prepare(sql);
    std::vector<std::string> out;
    while (stmt.step()) out.push_back(stmt.is_null(0) ? "NULL" : stmt.text(0));
    return out;
  }

  test::CommandFixture f;
};

// Each case starts from an empty folder. Every error names the file by its path under the folder,
// and every table stays empty afterwards. A "{}" Blueprint document falls back to the name
// "Blueprint", which is why One and Two clash. "Fire 2.json" is named first because a space sorts
// before a dot. Bad pin directions and edges that name a node surface as database constraint
// errors.
TEST_F(ImportProject, FailuresLeaveNothingBehind) {
  const std::string project = R"({"name": "Game"})";
  const std::string blueprint = R"({"name": "BP"})";
  struct Case {
    std::string what;
    Files files;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no project file",
       {{"blueprints/BP/_blueprint.json", blueprint}},
       "Not a valid Wirevane export: _project.json not found"},
      {"project file not UTF-8",
       {{"_project.json", "{\"name\": \"\xff\"}"}},
       "_project.json: stream did not contain valid UTF-8"},
      {"project file damaged",
       {{"_project.json", "{\n  \"name\": 1,\n}"}},
       "_project.json: syntax error while parsing object key - unexpected '}'; expected string "
       "literal at line 3 column 1"},
      {"project file is a folder",
       {{"_project.json/inside", ""}},
       "_project.json: Is a directory (os error 21)"},
      {"Blueprint document damaged",
       {{"_project.json", project}, {"blueprints/BP/_blueprint.json", "[1, 2"}},
       "blueprints/BP/_blueprint.json: syntax error while parsing array - unexpected end of "
       "input; expected ']' at line 1 column 5"},
      {"function file damaged",
       {{"_project.json", project},
        {"blueprints/BP/_blueprint.json", blueprint},
        {"blueprints/BP/Fire.json", "nul"}},
       "blueprints/BP/Fire.json: syntax error while parsing value - invalid literal; last read: "
       "'nul' at line 1 column 3"},
      {"function file is a folder",
       {{"_project.json", project},
        {"blueprints/BP/_blueprint.json", blueprint},
        {"blueprints/BP/Fire.json/inside", ""}},
       "blueprints/BP/Fire.json: Is a directory (os error 21)"},
      {"function file nested too deep",
       {{"_project.json", project},
        {"blueprints/BP/_blueprint.json", blueprint},
        {"blueprints/BP/Deep.json", std::string(100000, '[')}},
       "blueprints/BP/Deep.json: recursion limit exceeded"},
      {"two Blueprints of one name",
       {{"_project.json", project},
        {"blueprints/One/_blueprint.json", "{}"},
        {"blueprints/Two/_blueprint.json", "{}"}},
       "Two Blueprint folders have the name \"Blueprint\": blueprints/One and blueprints/Two"},
      {"two functions of one name",
       {{"_project.json", project},
        {"blueprints/BP/_blueprint.json", blueprint},
        {"blueprints/BP/Fire.json", R"({"name": "Fire"})"},
        {"blueprints/BP/Fire 2.json", R"({"name": "Fire"})"}},
       "Two function files of one Blueprint have the name \"Fire\": blueprints/BP/Fire 2.json and "
       "blueprints/BP/Fire.json"},
      {"two variables of one name",
       {{"_project.json", project},
        {"blueprints/BP/_blueprint.json", R"({"variables": [{"name": "V"}, {"name": "V"}]})"}},
       "blueprints/BP/_blueprint.json: two variables have the name \"V\""},
      {"pin direction outside the list",
       {{"_project.json", project},
        {"blueprints/BP/_blueprint.json", blueprint},
        {"blueprints/BP/Fire.json", R"({"graph": {"nodes": [{"pins": [{"direction": "in"}]}]}})"}},
       "blueprints/BP/Fire.json: CHECK constraint failed: direction IN ('input','output')"},
      {"edge naming a node",
       {{"_project.json", project},
        {"blueprints/BP/_blueprint.json", blueprint},
        {"blueprints/BP/Fire.json",
         R"({"graph": {"nodes": [{"id": "n", "pins": [{"id": "p"}]}],
                       "edges": [{"from_pin": "n", "to_pin": "p"}]}})"}},
       "blueprints/BP/Fire.json: FOREIGN KEY constraint failed"},
      {"card of an unknown kind",
       {{"_project.json", project}, {"cards/Bugs/x.md", "---\nkind: task\n---\n"}},
       "cards/Bugs/x.md: CHECK constraint failed: kind IN ('bug','feature','note','design')"},
      {"card not UTF-8",
       {{"_project.json", project}, {"cards/x.md", "\xc3("}},
       "cards/x.md: stream did not contain valid UTF-8"},
      {"design component of an unknown kind",
       {{"_project.json", project}, {"designs/D.json", R"({"components": [{"kind": "widget"}]})"}},
       "designs/D.json: design_component insert: CHECK constraint failed: kind IN "
       "('variable','local_var','macro','dispatcher','custom_event','struct','enum','interface')"},
      {"design document damaged",
       {{"_project.json", project}, {"designs/D.json", ""}},
       "designs/D.json: syntax error while parsing value - unexpected end of input; expected "
       "'[', '{', or a literal at line 1 column 0"},
      {"class document not UTF-8",
       {{"_project.json", project}, {"cpp/A.json", "\"\xff\""}},
       "cpp/A.json: stream did not contain valid UTF-8"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder());
    fs::create_directories(folder());
    for (const auto& [path, text] : c.files) put(path, text);
    EXPECT_EQ(run().body, c.error) << c.what;
    // Every table an import writes must still be empty, whichever step failed.
    for (const char* table : {"projects", "blueprints", "variables", "functions", "nodes", "pins",
                              "cards", "designs", "design_components", "cpp_classes"}) {
      EXPECT_EQ(count(wv::format("SELECT COUNT(*) FROM {}", table)), 0) << c.what << ": " << table;
    }
  }
}

// Game and Game (2) are taken, so the import answers Game (3). The directory is derived from the
// new id, and created_at equals updated_at.
TEST_F(ImportProject, PicksAFreeName) {
  f.db().exec(
      "INSERT INTO projects (id, name, directory) VALUES ('a', 'Game', 'a'), "
      "('b', 'Game (2)', 'b'), ('c', 'game', 'c')");
  put("_project.json", R"({"name": "Game", "wirevane_export": "0.1"})");
  const std::string id = imported();
  EXPECT_EQ(id.size(), 36u);
  const Statement row = f.db().one(
      "SELECT name, directory, created_at = updated_at, created_at > 0 FROM projects WHERE id = "
      "?1",
      id);
  EXPECT_EQ(row.text(0), "Game (3)");
  EXPECT_EQ(row.text(1), "__imported_" + id);
  EXPECT_TRUE(row.flag(2));
  EXPECT_TRUE(row.flag(3));

  // A name that is not a string, and a document that is not an object, both fall back to "Imported
  // Project". The second import of that name gets " (2)".
  put("_project.json", R"({"name": 5})");
  imported();
  put("_project.json", "[]");
  imported();
  EXPECT_EQ(texts("SELECT name FROM projects WHERE name LIKE 'Imported%' ORDER BY name"),
            (std::vector<std::string>{"Imported Project", "Imported Project (2)"}));
}

TEST_F(ImportProject, BlueprintsAndFunctions) {
  put("_project.json", "{}");
  put("blueprints/BP_A/_blueprint.json", R"({
      "name": "BP_A", "bp_class": 5, "ue_path": "/Game/A", "archived": true,
      "completed": true, "group_id": "g1",
      "variables": [{"name": "V", "type": "int", "default": "3", "replicated": "yes"}, 7,
                    {"name": "R", "category": "C", "replicated": true}]})");
  put("blueprints/BP_A/Fire.json", R"({"name": "Launch", "is_event": true, "archived": 1,
      "graph": {
        "nodes": [
          {"id": "a", "name": "Start", "x": 120, "y": -40.5, "extra": "{}",
           "pins": [{"id": "pa", "direction": "output", "name": "then"}, {"id": "dup"},
                    {"id": "dup", "name": "later", "pin_type": "float", "sub_type": "s",
                     "default_value": "1"}]},
          {"id": "b", "node_type": "Ev", "x": "120", "pins": [{"id": "pb"}]},
          5],
        "edges": [{"from_pin": "pa", "to_pin": "pb"}, {"from_pin": "pa", "to_pin": "pb"},
                  {"from_pin": "pa", "to_pin": "missing"}, {"from_pin": "pa", "to_pin": "dup"}]}})");
  put("blueprints/BP_A/Fire.md", "  notes as they are\n");
  put("blueprints/BP_A/Other.json", R"({"name": "Other", "graph": [1]})");
  put("blueprints/BP_A/Other.md", "\xff");
  put("blueprints/BP_A/.json", "{}");
  put("blueprints/BP_A/Fire.JSON", "not read");
  put("blueprints/BP_A/notes.txt", "not read");
  put("blueprints/BP_A/_blueprint.md", "not read");
  put("blueprints/loose.json", "not read");
  put("blueprints/NoDocument/Fn.json", "not read");
  // A link to a Blueprint folder is not one: following it would import BP_A twice.
  fs::create_directory_symlink(folder() / "blueprints/BP_A", folder() / "blueprints/Link");
  // Fire.json is stored as "Launch", named by its document rather than its file name.
  const std::string project = imported();

  const Statement bp = f.db().one(
      "SELECT name, bp_class IS NULL, ue_path, archived, completed, group_id IS NULL FROM "
      "blueprints WHERE project_id = ?1",
      project);
  EXPECT_EQ(bp.text(0), "BP_A");
  EXPECT_TRUE(bp.flag(1));
  EXPECT_EQ(bp.text(2), "/Game/A");
  EXPECT_FALSE(bp.flag(3));
  EXPECT_FALSE(bp.flag(4));
  EXPECT_TRUE(bp.flag(5));
  EXPECT_EQ(
      texts("SELECT name || '|' || var_type || '|' || IFNULL(default_value, 'NULL') || '|' "
            "|| IFNULL(category, 'NULL') || '|' || is_replicated || '|' || is_local FROM "
            "variables ORDER BY name"),
      (std::vector<std::string>{"|bool|NULL|NULL|0|0", "R|bool|NULL|C|1|0", "V|int|3|NULL|0|0"}));

  // Fire.md becomes notes exactly as written. Other.md, which is not UTF-8, gives empty notes
  // rather than NULL or an error. Only is_event is taken from the function document.
  EXPECT_EQ(texts("SELECT name || '|' || is_event || archived || completed || '|' || "
                  "IFNULL(notes, 'NULL') || '|' || source FROM functions ORDER BY name"),
            (std::vector<std::string>{"Function|000|NULL|ue5",
                                      "Launch|100|  notes as they are\n|ue5", "Other|000||ue5"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM bgl_cache"), 0);

  // The string "120" gives x 0.0. The non-object node 5 still becomes a node, with type F, no name
  // and no pins.
  EXPECT_EQ(
      texts("SELECT node_type || '|' || display_name || '|' || pos_x || '|' || pos_y || '|' "
            "|| IFNULL(extra, 'NULL') FROM nodes ORDER BY rowid"),
      (std::vector<std::string>{"F|Start|120.0|-40.5|{}", "Ev||0.0|0.0|NULL", "F||0.0|0.0|NULL"}));
  // sort_order is a pin's index in its node's list. Pins default to input and exec. Both "dup"
  // pins are stored.
  EXPECT_EQ(texts("SELECT n.display_name || '.' || p.name || '|' || p.direction || '|' || "
                  "p.pin_type || '|' || IFNULL(p.sub_type, 'NULL') || '|' || "
                  "IFNULL(p.default_val, 'NULL') || '|' || p.sort_order FROM pins p JOIN nodes n "
                  "ON n.id = p.node_id ORDER BY p.rowid"),
            (std::vector<std::string>{
                "Start.then|output|exec|NULL|NULL|0", "Start.|input|exec|NULL|NULL|1",
                "Start.later|input|float|s|1|2", ".|input|exec|NULL|NULL|0"}));
  // The same pair twice is one edge; a pin id given twice means the later pin.
  EXPECT_EQ(texts("SELECT f.name || '>' || IFNULL(NULLIF(t.name, ''), n.node_type) FROM edges e "
                  "JOIN pins f ON f.id = e.from_pin_id JOIN pins t ON t.id = e.to_pin_id JOIN "
                  "nodes n ON n.id = t.node_id ORDER BY e.rowid"),
            (std::vector<std::string>{"then>Ev", "then>later"}));
}

// Row ids come from the function each import makes, so a second import of the same folder
// takes none of the first one's rows.
TEST_F(ImportProject, TheSameFolderTwiceKeepsBothGraphs) {
  put("_project.json", "{}");
  put("blueprints/BP_A/_blueprint.json", R"({"name": "BP_A"})");
  put("blueprints/BP_A/Fn.json", R"({"name": "Launch", "graph": {
      "nodes": [{"id": "a", "pins": [{"id": "pa", "direction": "output"}]},
                {"id": "b", "pins": [{"id": "pb"}]}],
      "edges": [{"from_pin": "pa", "to_pin": "pb"}]}})");
  const std::string first = imported();
  const std::string second = imported();
  for (const std::string& project : {first, second}) {
    EXPECT_EQ(f.db()
                  .one("SELECT COUNT(DISTINCT n.id) || '|' || COUNT(DISTINCT p.id) || '|' || "
                       "COUNT(DISTINCT e.id) "
                       "FROM blueprints b JOIN functions fn ON fn.blueprint_id = b.id JOIN nodes "
                       "n ON n.function_id = fn.id JOIN pins p ON p.node_id = n.id JOIN edges e "
                       "ON e.function_id = fn.id WHERE b.project_id = ?1",
                       project)
                  .text(0),
              "2|2|1");
  }
  EXPECT_EQ(texts("SELECT COUNT(*) || '|' || (SELECT COUNT(*) FROM pins) || '|' || (SELECT "
                  "COUNT(*) FROM edges) FROM nodes"),
            (std::vector<std::string>{"4|4|2"}));
}

// Only .md files directly in cards/ or one folder below it become cards. order_index follows path
// order, comparing component by component, so "Bugs/b_1.md" comes before "Bugs-old.md". "order: 9"
// does not set the position. The kind defaults to bug whatever the folder is named.
TEST_F(ImportProject, CardsInPathOrderWithTheirLinks) {
  put("_project.json", "{}");
  put("blueprints/BP_A/_blueprint.json", R"({"name": "BP_A"})");
  put("blueprints/BP_A/Fn.json", R"({"name": "Launch"})");
  put("blueprints/BP_B/_blueprint.json", R"({"name": "BP_B"})");
  put("blueprints/BP_B/Fn.json", R"({"name": "Open"})");
  put("cards/z.md", "Just a note\n");
  put("cards/Bugs/b_1.md",
      "---\nid: 3f2a\nkind: feature\ntitle: \"Jump: double\"\nblueprint: BP_A\n"
      "function: Launch\nstatus: done\ncreated_by: ai\norder: 9\n---\n\n  Add a second jump.\n\n");
  put("cards/Bugs-old.md", "---\ntitle: x\nfunction: Launch\n");
  put("cards/Notes/a_2.md", "---\r\nblueprint: BP_B\r\nfunction: Launch\r\ntitle: \"\"\r\n---\r\n");
  put("cards/Features/f.md", "---\nfunction: Open\ntitle: \"\"Quoted\"\"\n---");
  put("cards/Bugs/readme.txt", "not a card");
  put("cards/Card.MD", "not a card");
  put("cards/Bugs/Old/inside.md", "not entered");
  const std::string project = imported();

  Statement stmt = f.db().prepare(
      "SELECT c.order_index, c.title, c.kind, c.status, c.created_by, c.body, "
      "IFNULL(b.name, 'NULL'), IFNULL(fn.name, 'NULL'), c.created_at = c.updated_at "
      "FROM cards c LEFT JOIN blueprints b ON b.id = c.blueprint_id "
      "LEFT JOIN functions fn ON fn.id = c.function_id WHERE c.project_id = ?1 "
      "ORDER BY c.order_index");
  stmt.bind(project);
  std::vector<std::string> rows;
  while (stmt.step()) {
    rows.push_back(wv::format("{}|{}|{}|{}|{}|{}|{}|{}", stmt.integer(0), stmt.text(1),
                              stmt.text(2), stmt.text(3), stmt.text(4), stmt.text(5), stmt.text(6),
                              stmt.text(7)));
    EXPECT_TRUE(stmt.flag(8));
  }
  // Quotes around the title are removed, two pairs for "Quoted", and an empty title stays empty. A
  // file with no closing marker keeps its whole text as the body, with the title "Untitled". A
  // function is linked only inside the card's own Blueprint, so it stays NULL without one and
  // Launch stays NULL under BP_B. Bodies are trimmed.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "0|Jump: double|feature|done|ai|Add a second jump.|BP_A|Launch",
                      "1|Untitled|bug|open|user|---\ntitle: x\nfunction: Launch|NULL|NULL",
                      "2|Quoted|bug|open|user||NULL|NULL",
                      "3||bug|open|user||BP_B|NULL",
                      "4|Untitled|bug|open|user|Just a note|NULL|NULL",
                  }));
}

TEST_F(ImportProject, FrontMatter) {
  struct Case {
    std::string text;
    std::map<std::string, std::string> keys;
    std::string body;
  };
  // The last of two equal keys wins. The first "---" after the opening line closes the front
  // matter, even in mid-line. Lines without a colon are skipped, and keys and values are trimmed,
  // "\r" included. The opening must be at the very start. With no closing marker there are no keys
  // and the whole text is the body. "------" opens and closes at once. Quotes are kept at this
  // step.
  const std::vector<Case> cases = {
      {"---\nkind: bug\nkind: note\n---\nbody", {{"kind", "note"}}, "\nbody"},
      {"---\ntitle: a---b\n", {{"title", "a"}}, "b\n"},
      {"---\nnote without colon\ntitle:\n---", {{"title", ""}}, ""},
      {"---\n : v \n---x", {{"", "v"}}, "x"},
      {"---\ntitle: x\n", {}, "---\ntitle: x\n"},
      {"Just a note\n", {}, "Just a note\n"},
      {" ---\na: b\n---", {}, " ---\na: b\n---"},
      {"-----", {}, "-----"},
      {"------", {}, ""},
      {"---\ntitle: \"Jump: double\"\r\n---", {{"title", "\"Jump: double\""}}, ""},
  };
  for (const Case& c : cases) {
    const CardText card = split_front_matter(c.text);
    EXPECT_EQ(card.keys, c.keys) << c.text;
    EXPECT_EQ(card.body, c.body) << c.text;
  }
}

// A design with no title is "Design", and notes 3 gives NULL. Non-object components and steps
// still become rows: components of kind variable with no name, and untitled top-level steps. Each
// row's order_index is its list index. A class document with no name becomes "UnknownClass" with
// empty path and header. .md and .JSON files there are not read.
TEST_F(ImportProject, DesignsAndClasses) {
  put("_project.json", "{}");
  put("designs/Empty.json", "{}");
  put("designs/Steps.json", R"({"title": "Steps", "overview": "O", "notes": 3,
      "components": [{"kind": "macro", "name": "M", "type_info": "t", "default_val": "d",
                      "description": "x"}, "text", {}],
      "steps": [{"title": "A", "pseudocode": "p", "instructions": "i"}, 5, {"completed": true}]})");
  put("designs/Steps.md", "not read");
  put("designs/Other.JSON", "not read");
  put("cpp/Only.json", R"({"methods": [{"name": "Tick"}]})");
  put("cpp/Only.md", "not read");
  imported();

  EXPECT_EQ(texts("SELECT title || '|' || IFNULL(overview, 'NULL') || '|' || IFNULL(notes, "
                  "'NULL') FROM designs ORDER BY title"),
            (std::vector<std::string>{"Design|NULL|NULL", "Steps|O|NULL"}));
  EXPECT_EQ(texts("SELECT kind || '|' || name || '|' || IFNULL(type_info, 'NULL') || '|' || "
                  "IFNULL(default_val, 'NULL') || '|' || IFNULL(description, 'NULL') || '|' || "
                  "order_index FROM design_components ORDER BY order_index"),
            (std::vector<std::string>{"macro|M|t|d|x|0", "variable||NULL|NULL|NULL|1",
                                      "variable||NULL|NULL|NULL|2"}));
  EXPECT_EQ(
      texts("SELECT title || '|' || IFNULL(pseudocode, 'NULL') || '|' || "
            "IFNULL(instructions, 'NULL') || '|' || completed || '|' || order_index || '|' "
            "|| IFNULL(parent_id, 'top') FROM design_steps ORDER BY order_index"),
      (std::vector<std::string>{"A|p|i|0|0|top", "|NULL|NULL|0|1|top", "|NULL|NULL|1|2|top"}));
  EXPECT_EQ(texts("SELECT name || '|' || file_path || '|' || header || '|' || IFNULL(impl, "
                  "'NULL') || '|' || IFNULL(parent, 'NULL') FROM cpp_classes"),
            (std::vector<std::string>{"UnknownClass|||NULL|NULL"}));
  EXPECT_EQ(texts("SELECT name || '|' || signature || '|' || IFNULL(body, 'NULL') || '|' || "
                  "order_index FROM cpp_methods"),
            (std::vector<std::string>{"Tick||NULL|0"}));
}

// What stands in the folder in place of a file or folder of its own.
enum class Stranger { link, fifo, socket };

struct StrangerCase {
  const char* name;
  const char* inside;  // the entry under the import folder
  Stranger what;
  const char* target = "";  // where a link leads: under the outside folder, or "=" for itself
  bool refused = false;     // the entry is the project file, without which there is no export
};

// A socket file at the path; the socket itself is closed again.
void make_socket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path has a fixed size, so a longer path is stopped here before strcpy writes past it.
  ASSERT_LT(path.native().size(), sizeof address.sun_path) << path;
  std::strcpy(address.sun_path, path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // bind creates the socket file at the path. Closing the descriptor leaves that file behind for
  // the import to meet.
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// A folder received from someone else can hold links to the user's own files, and files that
// never end. The import reads only the folder's own regular files and real folders: none of the
// user's text reaches the project, and nothing waits.
TEST_F(ImportProject, ReadsOnlyTheFoldersOwnFiles) {
  // Everything here holds SECRET. None of it may reach any row of the project.
  const fs::path outside = f.dir() / "outside";
  const std::string secret_card = "---\ntitle: SECRET\n---\nSECRET";
  const std::string secret_doc = R"({"name": "SECRET", "title": "SECRET"})";
  test::put_file(outside / "secret.md", secret_card);
  test::put_file(outside / "secret.json", secret_doc);
  // The linked folder holds the file names that each kind of folder would read. Cards are read one
  // level down, Blueprint documents at the top, and a Blueprint folder one level below.
  for (const char* name : {"secret.md", "Bugs/secret.md"}) {
    test::put_file(outside / "folder" / name, secret_card);
  }
  for (const char* name : {"secret.json", "_blueprint.json", "BP_S/_blueprint.json"}) {
    test::put_file(outside / "folder" / name, secret_doc);
  }

  // A target of "=" makes a link to itself, which never resolves. A folder link in a loop never
  // resolves either.
  const StrangerCase cases[] = {
      {"card to a file", "cards/Bugs/x.md", Stranger::link, "secret.md"},
      {"card of the cards folder to a file", "cards/x.md", Stranger::link, "secret.md"},
      {"design to a file", "designs/x.json", Stranger::link, "secret.json"},
      {"class to a file", "cpp/x.json", Stranger::link, "secret.json"},
      {"function to a file", "blueprints/BP_A/x.json", Stranger::link, "secret.json"},
      {"function notes to a file", "blueprints/BP_A/Fire.md", Stranger::link, "secret.md"},
      {"Blueprint document to a file", "blueprints/BP_A/_blueprint.json", Stranger::link,
       "secret.json"},
      {"card folder to a folder", "cards/Linked", Stranger::link, "folder"},
      {"cards to a folder", "cards", Stranger::link, "folder"},
      {"designs to a folder", "designs", Stranger::link, "folder"},
      {"cpp to a folder", "cpp", Stranger::link, "folder"},
      {"blueprints to a folder", "blueprints", Stranger::link, "folder"},
      {"Blueprint folder to a folder", "blueprints/BP_L", Stranger::link, "folder"},
      {"link that leads nowhere", "cards/Bugs/gone.md", Stranger::link, "missing.md"},
      {"link to itself", "cards/Bugs/loop.md", Stranger::link, "="},
      {"folder link in a loop", "cards/Loop", Stranger::link, "="},
      {"project file to a file", "_project.json", Stranger::link, "secret.json", true},
      {"card a pipe", "cards/Bugs/zz.md", Stranger::fifo},
      {"card of the cards folder a pipe", "cards/zz.md", Stranger::fifo},
      {"design a pipe", "designs/zz.json", Stranger::fifo},
      {"class a pipe", "cpp/zz.json", Stranger::fifo},
      {"function a pipe", "blueprints/BP_A/zz.json", Stranger::fifo},
      {"function notes a pipe", "blueprints/BP_A/Fire.md", Stranger::fifo},
      {"Blueprint document a pipe", "blueprints/BP_A/_blueprint.json", Stranger::fifo},
      {"project file a pipe", "_project.json", Stranger::fifo, "", true},
      {"card a socket", "cards/Bugs/s.md", Stranger::socket},
      {"design a socket", "designs/s.json", Stranger::socket},
  };
  for (const StrangerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the same folder, with an own file of each kind beside the stranger, so
    // only one entry differs between cases.
    f.db().exec("DELETE FROM projects");
    fs::remove_all(folder());
    put("_project.json", R"({"name": "Game"})");
    put("blueprints/BP_A/_blueprint.json", R"({"name": "BP_A"})");
    put("blueprints/BP_A/Fire.json", R"({"name": "Fire"})");
    put("cards/Bugs/own.md", "---\ntitle: Own\n---\nmine");
    put("designs/Own.json", R"({"title": "Own"})");
    put("cpp/Own.json", R"({"name": "Own"})");
    const fs::path entry = folder() / c.inside;
    // Removes whatever put wrote at that path, such as _project.json, before the stranger takes
    // its place.
    fs::remove_all(entry);
    fs::create_directories(entry.parent_path());
    switch (c.what) {
      case Stranger::link:
        fs::create_symlink(std::string_view(c.target) == "=" ? entry : outside / c.target, entry);
        break;
      case Stranger::fifo:
        ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
        break;
      case Stranger::socket:
        make_socket(entry);
        break;
    }

    // Nothing writes to a pipe: an import that opened one would wait for ever. Past the guard
    // the test fails, and opens the pipe's other end so that the import can end.
    auto running = std::async(std::launch::async, [&] { return run(); });
    if (running.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
      ADD_FAILURE() << "the import waits on " << c.inside;
      while (running.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
        // A non-blocking open for writing fails while no reader has the pipe open. The loop
        // retries until the import's blocked open finds a writer and returns.
        const int writer = ::open(entry.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
      }
    }
    const Outcome outcome = running.get();

    // A project file that is a link or a pipe counts as absent, so there is no export to import.
    if (c.refused) {
      EXPECT_EQ(outcome.body, "Not a valid Wirevane export: _project.json not found");
      continue;
    }
    EXPECT_TRUE(outcome.ok) << outcome.body;
    if (!outcome.ok) continue;
    const std::string project = parse_json(outcome.body).get<std::string>();
    EXPECT_EQ(f.db().one("SELECT name FROM projects WHERE id = ?1", project).text(0), "Game");
    // Collects every text column a linked document could fill, and requires that none of them
    // contains SECRET.
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT name AS t FROM blueprints UNION ALL "
                    "SELECT name FROM functions UNION ALL SELECT notes FROM functions UNION ALL "
                    "SELECT title FROM cards UNION ALL SELECT body FROM cards UNION ALL "
                    "SELECT title FROM designs UNION ALL SELECT name FROM cpp_classes) "
                    "WHERE t LIKE '%SECRET%'"),
              0);
  }

  // The folder the user chose is followed, however it is reached.
  fs::create_directory_symlink(folder(), f.dir() / "chosen");
  // The path given is the link itself, and the import still succeeds.
  const Outcome chosen =
      f.invoke("import_project", json{{"importDir", (f.dir() / "chosen").string()}}.dump());
  EXPECT_TRUE(chosen.ok) << chosen.body;
}

// An empty name is kept as given, not replaced by "Imported Project". A folder with no blueprints/
// simply has no Blueprints.
TEST_F(ImportProject, ProjectFileAlone) {
  put("_project.json", R"({"name": ""})");
  const std::string id = imported();
  EXPECT_EQ(f.db().one("SELECT name FROM projects WHERE id = ?1", id).text(0), "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM blueprints"), 0);
}

}  // namespace
}  // namespace wv
