/*
 * Round-trip tests of how the export names its files. Each case fills project "p1" of a fresh
 * fixture with SQL, exports it and checks that chosen paths exist and hold telling text. It also
 * checks that every name in the folder is at most 255 bytes and valid UTF-8. It then imports the
 * folder into a second, empty fixture and compares both projects item by item without ids or
 * times. The test is parametrized over names_cases(), one instance per case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "commands/export_fixture.h"
#include "lib/utf8.h"
#include "support/text.h"

namespace wv {
namespace {

using test::repeat;

namespace fs = std::filesystem;

// Every item of a project with what it holds and what it belongs to, but no ids or times, so two
// projects compare equal when one is the other read back.
std::vector<std::string> project_contents(const Db& db, const std::string& project_id) {
  // Each query yields one JSON array per item, naming what it belongs to by name rather than id so
  // the copy can match. Pins and edges count per function instead of being listed, and only
  // top-level design steps are read.
  const char* queries[] = {
      "SELECT json_array('blueprint', name, bp_class, ue_path) FROM blueprints WHERE project_id "
      "= ?1",
      "SELECT json_array('variable', b.name, v.name, v.var_type, v.default_value, v.category, "
      "v.is_replicated) FROM variables v JOIN blueprints b ON b.id = v.blueprint_id WHERE "
      "b.project_id = ?1",
      "SELECT json_array('function', b.name, f.name, f.is_event, f.archived, f.completed, "
      "(SELECT COUNT(*) FROM pins p JOIN nodes n ON n.id = p.node_id WHERE n.function_id = f.id), "
      "(SELECT COUNT(*) FROM edges e WHERE e.function_id = f.id)) FROM functions f JOIN "
      "blueprints b ON b.id = f.blueprint_id WHERE b.project_id = ?1",
      "SELECT json_array('node', b.name, f.name, n.node_type, n.display_name, n.pos_x, n.pos_y, "
      "n.extra) FROM nodes n JOIN functions f ON f.id = n.function_id JOIN blueprints b ON b.id = "
      "f.blueprint_id WHERE b.project_id = ?1",
      "SELECT json_array('card', c.kind, c.status, c.title, c.body, c.created_by, (SELECT name "
      "FROM blueprints WHERE id = c.blueprint_id), (SELECT name FROM functions WHERE id = "
      "c.function_id)) FROM cards c WHERE c.project_id = ?1",
      "SELECT json_array('design', title, overview, notes) FROM designs WHERE project_id = ?1",
      "SELECT json_array('component', d.title, d.overview, c.kind, c.name, c.type_info, "
      "c.default_val, c.description) FROM design_components c JOIN designs d ON d.id = "
      "c.design_id WHERE d.project_id = ?1",
      "SELECT json_array('step', d.title, d.overview, s.title, s.completed) FROM design_steps s "
      "JOIN designs d ON d.id = s.design_id WHERE d.project_id = ?1 AND s.parent_id IS NULL",
      "SELECT json_array('class', name, header, impl) FROM cpp_classes WHERE project_id = ?1",
      "SELECT json_array('method', k.name, k.header, m.name, m.signature, m.body, m.order_index) "
      "FROM cpp_methods m JOIN cpp_classes k ON k.id = m.class_id WHERE k.project_id = ?1",
  };
  // All rows from every query go into one list; sorting it makes the comparison ignore row order
  // and the order in which the import created items.
  std::vector<std::string> items;
  for (const char* sql : queries) {
    Statement stmt = db.prepare(sql);
    stmt.bind(project_id);
    while (stmt.step()) items.push_back(stmt.text(0));
  }
  // Without the sort, two equal projects could compare unequal only because SQLite returned their
  // rows in another order.
  std::sort(items.begin(), items.end());
  return items;
}

// One round-trip case; the `name` doubles as the printed and instantiated test name.
struct NamesCase {
  std::string name;
  std::string sql;  // the content of the project "p1"
  // Files the export writes (under its root), each with a text it holds.
  std::vector<std::pair<std::string, std::string>> files;
  // The folder the export should choose under the exports folder; it differs from the project name
  // when that name is taken or too long.
  std::string root = "My Game";
  // Bound as a parameter, so a name of any length or script needs no quoting in SQL.
  std::string project_name = "My Game";
  // Runs on the exports folder before the export, to leave things in its way; null for most cases.
  std::function<void(const fs::path& base)> before = nullptr;
};

std::vector<NamesCase> names_cases() {
  const std::string cjk = repeat("漢", 100);  // 300 bytes
  // Each emoji is 4 bytes, so 300 bytes. A function file has 250 bytes before ".json", which is 62
  // emoji, or 61 with " (2)".
  const std::string emoji = repeat("🎮", 75);
  // A Blueprint folder has no extension and keeps 255 'a'; a function file in it keeps 250.
  const std::string latin = repeat("a", 300);
  // Each "ж" is 2 bytes, so a C++ class file keeps 250 / 2 = 125 of them.
  const std::string cyrillic = repeat("ж", 150);
  // The literal title "Game Design Document (2)" keeps its own name, so the second plain duplicate
  // skips to "(3)". Likewise "A/B" cleans to "A_B" and takes it, pushing the class really named
  // "A_B" to "A_B (2)". Names that clean to nothing cannot take the empty name and start at "
  // (2)". The function "_blueprint" cannot take the Blueprint's own file name, and "_blueprint
  // (2)" is held by another function, so it gets "_blueprint (3)".
  return {
      {"designs sharing a title",
       R"sql(
INSERT INTO designs (id, project_id, title, overview)
  VALUES ('d1', 'p1', 'Game Design Document', 'first'),
         ('d2', 'p1', 'Game Design Document', 'second'),
         ('d3', 'p1', 'Game Design Document (2)', 'literal');
INSERT INTO design_components (id, design_id, kind, name, order_index)
  VALUES ('c1', 'd2', 'variable', 'HP', 1);
INSERT INTO design_steps (id, design_id, title, completed, order_index)
  VALUES ('s1', 'd1', 'Aim', 1, 0), ('s2', 'd2', 'Shoot', 0, 0);
)sql",
       {{"designs/Game Design Document.json", "\"first\""},
        {"designs/Game Design Document (2).json", "\"literal\""},
        {"designs/Game Design Document (3).json", "\"second\""},
        {"designs/Game Design Document (3).md", "**HP**"}}},
      {"C++ classes sharing a name or a cleaned-up name",
       R"sql(
INSERT INTO cpp_classes (id, project_id, name, file_path, header, impl)
  VALUES ('k1', 'p1', 'AHero', 'a.h', 'class AHero {1};', NULL),
         ('k2', 'p1', 'AHero', 'b.h', 'class AHero {2};', 'impl 2'),
         ('k3', 'p1', 'A/B', 'c.h', 'class AB {};', NULL),
         ('k4', 'p1', 'A_B', 'd.h', 'class A_B {};', NULL);
INSERT INTO cpp_methods (id, class_id, name, signature, body, order_index)
  VALUES ('m1', 'k1', 'Tick', 'void Tick()', NULL, 0),
         ('m2', 'k2', 'Fire', 'void Fire()', '{}', 0);
)sql",
       {{"cpp/AHero.json", "{1}"},
        {"cpp/AHero (2).json", "void Fire()"},
        {"cpp/AHero (2).md", "impl 2"},
        {"cpp/A_B.json", "\"A/B\""},
        {"cpp/A_B (2).json", "\"name\": \"A_B\""}}},
      {"Blueprints and functions whose cleaned-up names meet",
       R"sql(
INSERT INTO blueprints (id, project_id, name, bp_class) VALUES ('b1', 'p1', 'BP?Door', 'Actor'),
                                                               ('b2', 'p1', 'BP*Door', 'Pawn');
INSERT INTO variables (id, blueprint_id, name, var_type) VALUES ('v1', 'b1', 'Open', 'bool'),
                                                                ('v2', 'b2', 'Open', 'int');
INSERT INTO functions (id, blueprint_id, name, is_event) VALUES ('f1', 'b1', 'Init?', 0),
                                                                ('f2', 'b1', 'Init*', 1),
                                                                ('f3', 'b1', 'Init_', 0),
                                                                ('f4', 'b2', 'Init?', 0);
INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y)
  VALUES ('n1', 'f1', 'FEntry', 'Init?', 1, 2), ('n2', 'f1', 'F', 'Helper', 3, 4),
         ('n3', 'f3', 'FEntry', 'Init_', 5, 6);
INSERT INTO pins (id, node_id, name, direction, pin_type, sort_order)
  VALUES ('p1', 'n1', 'then', 'output', 'exec', 0), ('p2', 'n2', 'execute', 'input', 'exec', 0);
INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES ('e1', 'f1', 'p1', 'p2');
INSERT INTO cards (id, project_id, kind, status, title, body, blueprint_id, function_id,
                   created_by, order_index)
  VALUES ('c1', 'p1', 'bug', 'open', 'Door', 'sticks', 'b1', 'f1', 'user', 0);
)sql",
       {{"blueprints/BP_Door/_blueprint.json", "\"BP*Door\""},
        {"blueprints/BP_Door/Init_.json", "\"Init?\""},
        {"blueprints/BP_Door (2)/_blueprint.json", "\"BP?Door\""},
        // Events first, then by name: «Init*», «Init?», «Init_».
        {"blueprints/BP_Door (2)/Init_.json", "\"Init*\""},
        {"blueprints/BP_Door (2)/Init_ (2).json", "\"Init?\""},
        {"blueprints/BP_Door (2)/Init_ (2).md", "# Init?\n"},
        {"blueprints/BP_Door (2)/Init_ (3).json", "\"Init_\""}}},
      {"a function named like the Blueprint's own files",
       R"sql(
INSERT INTO blueprints (id, project_id, name, bp_class) VALUES ('b1', 'p1', 'BP_Gate', 'Actor');
INSERT INTO variables (id, blueprint_id, name, var_type, default_value)
  VALUES ('v1', 'b1', 'Open', 'bool', 'true');
INSERT INTO functions (id, blueprint_id, name) VALUES ('f1', 'b1', '_blueprint'),
                                                      ('f2', 'b1', '_blueprint (2)'),
                                                      ('f3', 'b1', '_blueprint.json');
INSERT INTO nodes (id, function_id, node_type, display_name) VALUES ('n1', 'f1', 'F', 'Swing');
)sql",
       {{"blueprints/BP_Gate/_blueprint.json", "\"Open\""},
        {"blueprints/BP_Gate/_blueprint.md", "# BP_Gate\n"},
        {"blueprints/BP_Gate/_blueprint (2).json", "\"name\": \"_blueprint (2)\""},
        {"blueprints/BP_Gate/_blueprint (3).json", "\"Swing\""},
        {"blueprints/BP_Gate/_blueprint (3).md", "# _blueprint\n"},
        {"blueprints/BP_Gate/_blueprint.json.json", "\"name\": \"_blueprint.json\""}}},
      {"cards sharing a title and the start of their ids",
       R"sql(
INSERT INTO blueprints (id, project_id, name) VALUES ('b1', 'p1', 'BP_Hero');
INSERT INTO functions (id, blueprint_id, name) VALUES ('f1', 'b1', 'Fire');
INSERT INTO cards (id, project_id, kind, status, title, body, blueprint_id, function_id,
                   created_by, order_index)
  VALUES ('aaaaaaaa-0001', 'p1', 'bug', 'open', 'Fix', 'one', NULL, NULL, 'user', 0),
         ('aaaaaaaa-0002', 'p1', 'bug', 'done', 'Fix', 'two', 'b1', 'f1', 'ai', 1),
         ('aaaaaaaa-0003', 'p1', 'note', 'open', 'Fix', 'three', NULL, NULL, 'user', 2);
)sql",
       {{"cards/Bugs/Fix_aaaaaaaa.md", "one"},
        {"cards/Bugs/Fix_aaaaaaaa (2).md", "two"},
        {"cards/Notes/Fix_aaaaaaaa.md", "three"},
        {"blueprints/BP_Hero/Fire.md", "- [[Fix_aaaaaaaa (2)]] (Bug)\n"}}},
      {"names that clean up to nothing",
       R"sql(
INSERT INTO blueprints (id, project_id, name) VALUES ('b1', 'p1', ' ');
INSERT INTO functions (id, blueprint_id, name) VALUES ('f1', 'b1', ''), ('f2', 'b1', '?');
INSERT INTO designs (id, project_id, title, overview) VALUES ('d1', 'p1', '', 'untitled');
INSERT INTO cpp_classes (id, project_id, name, file_path, header) VALUES ('k1', 'p1', '', '', 'h');
)sql",
       {{"blueprints/ (2)/_blueprint.json", "\"name\": \" \""},
        {"blueprints/ (2)/ (2).json", "\"name\": \"\""},
        {"blueprints/ (2)/ (2).md", "# \n"},
        {"blueprints/ (2)/_.json", "\"name\": \"?\""},
        {"designs/ (2).json", "\"untitled\""},
        {"cpp/ (2).json", "\"header\": \"h\""}}},
      {"300-byte names in several scripts",
       "INSERT INTO blueprints (id, project_id, name) VALUES ('b1', 'p1', '" + latin +
           "'), ('b2', 'p1', '" + cyrillic + "'), ('b3', 'p1', '" + cjk + "A'), ('b4', 'p1', '" +
           cjk + "B'), ('b5', 'p1', '" + emoji +
           "');\n"
           "INSERT INTO variables (id, blueprint_id, name, var_type) VALUES ('v1', 'b3', '" +
           cjk +
           "', 'bool');\n"
           "INSERT INTO functions (id, blueprint_id, name) VALUES ('f1', 'b1', '" +
           latin + "'), ('f2', 'b1', '" + cjk + "'), ('f3', 'b1', '" + emoji +
           "1'), ('f4', 'b1', '" + emoji + "2'), ('f5', 'b2', '" + cyrillic + "'), ('f6', 'b4', '" +
           cjk +
           "');\n"
           "INSERT INTO nodes (id, function_id, node_type, display_name) VALUES ('n1', 'f2', 'F', "
           "'" +
           cjk +
           "');\n"
           "INSERT INTO cards (id, project_id, kind, status, title, body, blueprint_id, "
           "function_id, created_by, order_index) VALUES ('c1', 'p1', 'feature', 'open', '" +
           cjk + "', 'long', 'b1', 'f2', 'user', 0), ('c2', 'p1', 'note', 'open', '" + emoji +
           "', 'short', NULL, NULL, 'user', 1);\n"
           "INSERT INTO designs (id, project_id, title, overview) VALUES ('d1', 'p1', '" +
           cjk + "', 'one'), ('d2', 'p1', '" + cjk +
           "!', 'two');\n"
           "INSERT INTO cpp_classes (id, project_id, name, file_path, header) VALUES ('k1', "
           "'p1', '" +
           cyrillic + "', '', 'h');\n",
       // Each part keeps to 255 bytes, its extension and the card's id part included.
       {{"blueprints/" + repeat("a", 255) + "/_blueprint.json", "\"name\": \"" + latin},
        {"blueprints/" + repeat("a", 255) + "/" + repeat("a", 250) + ".json", latin},
        {"blueprints/" + repeat("a", 255) + "/" + repeat("漢", 83) + ".md", "# " + cjk},
        {"blueprints/" + repeat("a", 255) + "/" + repeat("🎮", 62) + ".json", emoji + "1"},
        {"blueprints/" + repeat("a", 255) + "/" + repeat("🎮", 61) + " (2).json", emoji + "2"},
        {"blueprints/" + repeat("漢", 85) + "/_blueprint.json", cjk + "A"},
        {"blueprints/" + repeat("漢", 83) + " (2)/_blueprint.json", cjk + "B"},
        {"cards/Features/" + repeat("漢", 83) + "_c1.md", "long"},
        {"designs/" + repeat("漢", 83) + ".json", "\"one\""},
        {"designs/" + repeat("漢", 82) + " (2).json", "\"two\""},
        {"cpp/" + repeat("ж", 125) + ".json", cyrillic}},
       repeat("漢", 85),
       cjk},
      {"a link that leads nowhere where the export folder would go",
       R"sql(
INSERT INTO blueprints (id, project_id, name) VALUES ('b1', 'p1', 'BP_Hero');
)sql",
       {{"blueprints/BP_Hero/_blueprint.json", "BP_Hero"}},
       "My Game (3)",
       "My Game",
       [](const fs::path& base) {
         // The parent must exist before a link can be made inside it.
         fs::create_directories(base);
         // Both links lead to folders that do not exist, yet the names stay taken, so the export
         // settles on "My Game (3)".
         fs::create_directory_symlink(base / "gone", base / "My Game");
         fs::create_directory_symlink(base / "gone too", base / "My Game (2)");
       }},
  };
}

// Googletest calls this to print a parameter, so failures show the case name instead of the
// struct's bytes.
void PrintTo(const NamesCase& c, std::ostream* out) { *out << c.name; }

class ExportNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ExportNames, RoundTripKeepsEveryItem) {
  const NamesCase& c = GetParam();
  // A fixture of its own per case, so the database and exports folder start empty.
  test::CommandFixture original;
  original.db().run(
      "INSERT INTO projects (id, name, directory, created_at, updated_at) VALUES ('p1', ?1, "
      "'dir', 1, 2)",
      c.project_name);
  original.db().exec(c.sql);
  // Every function gets notes naming itself, which the checks at the end use to tell one
  // function's page from another's.
  original.db().exec("UPDATE functions SET notes = 'notes of ' || name");
  const fs::path base = original.dir() / "exports";
  if (c.before) c.before(base);

  // No "overwrite" is sent, so the export must choose a free folder rather than write over the
  // links left by `before`.
  const Outcome exported = original.invoke(
      "export_project", json{{"projectId", "p1"}, {"exportDir", base.string()}}.dump());
  ASSERT_TRUE(exported.ok) << exported.body;
  // The command's body is a JSON string holding the folder it wrote.
  const fs::path root = parse_json(exported.body).get<std::string>();
  EXPECT_EQ(root, base / c.root);

  // Substring checks only: each expected file must exist and hold the telling text, which ties the
  // chosen name to the right item.
  for (const auto& [path, text] : c.files) {
    ASSERT_TRUE(fs::is_regular_file(root / path)) << path;
    EXPECT_NE(test::read_text(root / path).find(text), std::string::npos) << path;
  }
  // Every file and folder name, at any depth, must fit the common 255-byte limit and stay valid
  // UTF-8 after cutting. native() gives its bytes on POSIX.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().filename().native();
    EXPECT_LE(name.size(), 255u) << name;
    EXPECT_TRUE(is_valid_utf8(name)) << name;
  }

  // A second, empty fixture, so the imported project cannot share rows with the exported one.
  test::CommandFixture copy;
  const Outcome imported = copy.invoke("import_project", json{{"importDir", root.string()}}.dump());
  ASSERT_TRUE(imported.ok) << imported.body;
  const std::string id = parse_json(imported.body).get<std::string>();
  // The import gets a new project id; contents are compared through names alone.
  EXPECT_EQ(project_contents(copy.db(), id), project_contents(original.db(), "p1"));

  // Each function's notes come from its own page, not from a neighbour's.
  Statement functions = copy.db().prepare(
      "SELECT f.name, f.notes FROM functions f JOIN blueprints b ON b.id = f.blueprint_id WHERE "
      "b.project_id = ?1");
  functions.bind(id);
  // The notes read back start with the page's heading and contain a "## Notes" section holding
  // exactly that function's own notes. Duplicated or cut names must not make the import read a
  // neighbour's page.
  while (functions.step()) {
    const std::string name = functions.text(0);
    const std::string notes = functions.text(1);
    EXPECT_TRUE(notes.starts_with("# " + name + "\n\n")) << name;
    EXPECT_NE(notes.find("## Notes\n\nnotes of " + name + "\n"), std::string::npos) << name;
  }
}

// Instance names may hold only letters, digits and '_', so every other byte becomes '_'. For
// example, "C++ classes sharing a name" becomes "C___classes_sharing_a_name".
INSTANTIATE_TEST_SUITE_P(Cases, ExportNames, ::testing::ValuesIn(names_cases()),
                         [](const ::testing::TestParamInfo<NamesCase>& info) {
                           std::string name;
                           // The cast to unsigned char keeps the multi-byte characters of a name
                           // from passing negative values to isalnum.
                           for (char ch : info.param.name)
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace
}  // namespace wv
