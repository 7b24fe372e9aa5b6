#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <latch>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/export.h"
#include "commands/export_fixture.h"
#include "commands/export_lock.h"
#include "lib/database.h"
#include "lib/ids.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using test::put_file;
using test::read_text;

class ExportProject : public ::testing::Test {
 protected:
  void SetUp() override { test::add_sample_project(f.db()); }

  fs::path base() const { return f.dir() / "exports"; }

  Outcome run(const std::string& project = "p1", const json& overwrite = json()) {
    json args{{"projectId", project}, {"exportDir", base().string()}};
    if (!overwrite.is_null()) args["overwrite"] = overwrite;
    return f.invoke("export_project", args.dump());
  }

  fs::path exported(const json& overwrite = json()) {
    const Outcome outcome = run("p1", overwrite);
    EXPECT_TRUE(outcome.ok) << outcome.body;
    return parse_json(outcome.body).get<std::string>();
  }

  test::CommandFixture f;
};

TEST_F(ExportProject, WritesTheWholeTree) {
  const fs::path root = exported();
  EXPECT_EQ(root, base() / "My Game");
  std::vector<std::string> paths;
  for (const auto& [path, text] : test::read_tree(root)) paths.push_back(path);
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "_export_files.txt",
                       "_project.json",
                       "blueprints/BP_Hero/BeginPlay.json",
                       "blueprints/BP_Hero/BeginPlay.md",
                       "blueprints/BP_Hero/Fire.json",
                       "blueprints/BP_Hero/Fire.md",
                       "blueprints/BP_Hero/_blueprint.json",
                       "blueprints/BP_Hero/_blueprint.md",
                       "blueprints/BP_Util/Helper.json",
                       "blueprints/BP_Util/Helper.md",
                       "blueprints/BP_Util/_blueprint.json",
                       "blueprints/BP_Util/_blueprint.md",
                       "cards/Bugs/Jump_ fix_3f2a9c1e.md",
                       "cards/Features/Say _hi_ now_7b00aa11.md",
                       "cards/Notes/Plain_9c00bb22.md",
                       "cpp/AHero.json",
                       "cpp/AHero.md",
                       "cpp/UHelper.json",
                       "cpp/UHelper.md",
                       "dependency_map/_dependency_map.md",
                       "designs/Audio.json",
                       "designs/Audio.md",
                       "designs/Combat.json",
                       "designs/Combat.md",
                       "snapshot/_snapshot.md",
                   }));

  EXPECT_EQ(read_text(root / "_project.json"),
            "{\n"
            "  \"created_at\": 100,\n"
            "  \"directory\": \"My Game\",\n"
            "  \"id\": \"p1\",\n"
            "  \"name\": \"My Game\",\n"
            "  \"updated_at\": 200,\n"
            "  \"wirevane_export\": \"1.0\"\n"
            "}");
}

TEST_F(ExportProject, BlueprintDocumentsAndFunctionNotes) {
  f.db().exec(
      "INSERT INTO bgl_cache (function_id, bgl_text, pseudo_text) VALUES ('f1', '# BGL v2.0', "
      "'do it');"
      "INSERT INTO variables (id, blueprint_id, name, var_type, function_id, is_local) VALUES "
      "('lv', 'b1', 'Count', 'int', 'f1', 1);");
  const fs::path hero = exported() / "blueprints" / "BP_Hero";

  EXPECT_EQ(read_text(hero / "_blueprint.md"),
            "# BP_Hero\n\n"
            "**Class:** Character\n\n"
            "**UE Path:** /Game/BP_Hero\n\n"
            "## Variables\n\n"
            "| Name | Type | Default | Category | Replicated |\n"
            "|------|------|---------|----------|------------|\n"
            "| Speed | float | - | - |  |\n"
            "| Health | float | 100 | Stats | ✓ |\n"
            "| Tag | name |  | Stats |  |\n\n"
            "## Local Variables\n\n"
            "| Function | Name | Type | Default |\n"
            "|----------|------|------|---------|\n"
            "| Fire | Count | int | - |\n\n");
  EXPECT_EQ(read_text(hero / "Fire.md"),
            "# Fire\n\n"
            "**Blueprint:** BP_Hero  \n"
            "**Type:** Function\n\n"
            "## Local Variables\n\n"
            "| Name | Type | Default |\n"
            "|------|------|---------|\n"
            "| Count | int | - |\n\n"
            "## BGL\n\n```\n# BGL v2.0\n```\n\n"
            "## Pseudocode\n\n```\ndo it\n```\n\n"
            "## Notes\n\nShoots\nfast\n"
            "## Cards\n\n- [[Jump_ fix_3f2a9c1e]] (Bug)\n\n");
  EXPECT_EQ(read_text(hero / "BeginPlay.md"),
            "# BeginPlay\n\n**Blueprint:** BP_Hero  \n**Type:** Event\n\n");

  const std::string fire = read_text(hero / "Fire.json");
  EXPECT_NE(fire.find("        \"x\": 120.0,\n        \"y\": -40.5\n"), std::string::npos);
  EXPECT_NE(fire.find("\"extra\": \"{\\\"k\\\": 1}\""), std::string::npos);
  const json doc = parse_json(fire);
  EXPECT_EQ(doc["graph"]["edges"],
            json::parse(R"([{"from_node": "n1", "from_pin": "p-then", "id": "e1",
                             "to_node": "n2", "to_pin": "p-exec"}])"));
  // Pins by their order, then by row.
  EXPECT_EQ(doc["graph"]["nodes"][1]["pins"][0]["id"], "p-exec");
  EXPECT_EQ(doc["completed"], true);
  EXPECT_FALSE(fire.ends_with("\n"));

  EXPECT_EQ(read_text(exported() / "blueprints" / "BP_Util" / "Helper.json"),
            "{\n"
            "  \"archived\": false,\n"
            "  \"completed\": false,\n"
            "  \"graph\": {\n"
            "    \"edges\": [],\n"
            "    \"nodes\": []\n"
            "  },\n"
            "  \"id\": \"f3\",\n"
            "  \"is_event\": false,\n"
            "  \"name\": \"Helper\",\n"
            "  \"wirevane_export\": \"1.0\"\n"
            "}");
}

TEST_F(ExportProject, NoteBlocksFollowTheirTexts) {
  f.db().exec(
      "INSERT INTO functions (id, blueprint_id, name, notes) VALUES "
      "('g1', 'b2', 'PseudoOnly', NULL), ('g2', 'b2', 'Padded', ' x '),"
      "('g3', 'b2', 'Init?', 'first'), ('g4', 'b2', 'Init*', 'second');"
      "INSERT INTO bgl_cache (function_id, bgl_text, pseudo_text) VALUES "
      "('g1', '  ', 'p'), ('g2', 'b', ' \n ');");
  const fs::path util = exported() / "blueprints" / "BP_Util";
  const std::string head = "**Type:** Function\n\n";
  EXPECT_TRUE(
      read_text(util / "PseudoOnly.md").ends_with(head + "## Pseudocode\n\n```\np\n```\n\n"));
  EXPECT_TRUE(read_text(util / "Padded.md")
                  .ends_with(head + "## BGL\n\n```\nb\n```\n\n" + "## Notes\n\n x \n"));
  // Both names become "Init_"; the later in name order ("Init?" after "Init*") is numbered.
  EXPECT_NE(read_text(util / "Init_.md").find("# Init*"), std::string::npos);
  EXPECT_EQ(parse_json(read_text(util / "Init_.json"))["id"], "g4");
  EXPECT_NE(read_text(util / "Init_ (2).md").find("# Init?"), std::string::npos);
  EXPECT_EQ(parse_json(read_text(util / "Init_ (2).json"))["id"], "g3");
}

TEST_F(ExportProject, CardsAndDesigns) {
  const fs::path root = exported();
  EXPECT_EQ(read_text(root / "cards/Features/Say _hi_ now_7b00aa11.md"),
            "---\n"
            "id: 7b00aa11-2222-4222-8222-222222222222\n"
            "kind: feature\n"
            "status: in_progress\n"
            "title: \"Say \"hi\" now\"\n"
            "created_by: ai\n"
            "order: 1\n"
            "blueprint: BP_Util\n"
            "---\n\n"
            "Line one\nLine two");
  EXPECT_EQ(read_text(root / "cards/Notes/Plain_9c00bb22.md"),
            "---\nid: 9c00bb22-3333-4333-8333-333333333333\nkind: note\nstatus: done\n"
            "title: \"Plain\"\ncreated_by: user\norder: 2\n---\n\n");

  EXPECT_EQ(read_text(root / "designs/Combat.md"),
            "# Combat\n\n"
            "Fight well\n\n"
            "## Components\n\n"
            "- **HP** (variable) `float` = 100 — Hit points\n"
            "- **DoHit** (macro)\n\n"
            "## Steps\n\n"
            "- [x] **Aim**\n"
            "  > Point at it\n"
            "  ```\n  aim()\n  ```\n"
            "- [ ] **Shoot**\n\n");
  EXPECT_EQ(read_text(root / "designs/Audio.md"), "# Audio\n\n## Notes\n\nLater\n\n");
  const json combat = parse_json(read_text(root / "designs/Combat.json"));
  EXPECT_EQ(combat["steps"].size(), 2u);  // the sub-step stays out
  EXPECT_EQ(combat["components"][1],
            json::parse(R"({"default_val": null, "description": null, "kind": "macro",
                            "name": "DoHit", "type_info": null})"));
}

TEST_F(ExportProject, CardLinksNameWhatStillExists) {
  // A function line without its Blueprint line when only the function is linked.
  f.db().exec(
      "INSERT INTO cards (id, project_id, kind, title, function_id, order_index) VALUES "
      "('ab', 'p1', 'bug', 'Only function', 'f3', 5)");
  const std::string card = read_text(exported() / "cards/Bugs/Only function_ab.md");
  EXPECT_EQ(card.find("blueprint:"), std::string::npos);
  EXPECT_NE(card.find("order: 5\nfunction: Helper\n---\n\n"), std::string::npos);
}

TEST_F(ExportProject, ReportsAndClasses) {
  f.db().exec("INSERT INTO bgl_cache (function_id, bgl_text) VALUES ('f1', 'x')");
  const fs::path root = exported();
  EXPECT_EQ(read_text(root / "snapshot/_snapshot.md"),
            "# Project Snapshot — My Game\n\n"
            "## Blueprints\n\n"
            "| Blueprint | Functions | With BGL | Empty | Completed |\n"
            "|-----------|-----------|----------|-------|-----------|\n"
            "| BP_Hero | 2 | 1 | 0 | 1 |\n"
            "| BP_Util | 1 | 0 | 1 | 0 |\n"
            "\n**Total functions:** 3  \n"
            "**With BGL:** 1 (33%)  \n"
            "**Empty (no nodes):** 1  \n\n"
            "### Empty Functions\n\n"
            "- [[blueprints/BP_Util/Helper|BP_Util / Helper]]\n\n"
            "## Design Progress\n\n"
            "| Design | Steps | Done |\n"
            "|--------|-------|------|\n"
            "| Audio | 0 | 0 |\n"
            "| Combat | 2 | 1 |\n\n");
  EXPECT_EQ(read_text(root / "cpp/AHero.md"),
            "# AHero\n\n## Header\n\n```cpp\nclass AHero {};\n```\n\n"
            "## Implementation\n\n```cpp\nvoid AHero::Tick() {}\n```\n\n");
  EXPECT_EQ(read_text(root / "cpp/UHelper.json"),
            "{\n"
            "  \"header\": \"class UHelper {};\",\n"
            "  \"impl\": null,\n"
            "  \"methods\": [],\n"
            "  \"name\": \"UHelper\",\n"
            "  \"wirevane_export\": \"1.0\"\n"
            "}");
}

TEST_F(ExportProject, DependencyMap) {
  // BP_Hero (live) calls Foo, defined by itself, BP_A and BP_B, twice; BP_Old (archived)
  // calls Bar of BP_A and defines Foo, which makes it no target; a cast names nothing.
  f.db().exec(
      "INSERT INTO blueprints (id, project_id, name, archived) VALUES ('ba', 'p1', 'BP_A', 0), "
      "('bb', 'p1', 'BP_B', 0), ('bo', 'p1', 'BP_Old', 1);"
      "INSERT INTO functions (id, blueprint_id, name) VALUES ('fa', 'ba', 'Foo'), "
      "('fa2', 'ba', 'Bar'), ('fb', 'bb', 'Foo'), ('fo', 'bo', 'Foo'), ('fh', 'b1', 'Foo');"
      "INSERT INTO nodes (id, function_id, node_type, display_name) VALUES "
      "('c1', 'f1', 'F', 'Foo'), ('c2', 'f2', 'F', 'Foo'), ('c3', 'fo', 'F', 'Bar'),"
      "('c4', 'f1', 'Cast', 'Cast To BP_A'), ('c5', 'f1', 'F', 'Cast To BP_B');");
  EXPECT_EQ(read_text(exported() / "dependency_map/_dependency_map.md"),
            "# Dependency Map — My Game\n\n"
            "*Auto-generated by Wirevane export.*\n\n"
            "## BP_A\n\n"
            "**Called by:**\n\n"
            "- BP_Hero — [[Foo]]\n"
            "- BP_Old — [[Bar]]\n\n"
            "## BP_B\n\n"
            "**Called by:**\n\n"
            "- BP_Hero — [[Foo]]\n\n"
            "## BP_Hero\n\n"
            "**Depends on:**\n\n"
            "- BP_A — [[Foo]]\n"
            "- BP_B — [[Foo]]\n"
            "- BP_Util — [[Helper]]\n\n"
            "## BP_Old\n\n"
            "**Depends on:**\n\n"
            "- BP_A — [[Bar]]\n\n"
            "## BP_Util\n\n"
            "**Called by:**\n\n"
            "- BP_Hero — [[Helper]]\n\n");
}

TEST_F(ExportProject, EmptyProject) {
  f.db().exec("INSERT INTO projects (id, name, directory) VALUES ('p2', 'Blank', 'Blank')");
  const Outcome outcome = run("p2");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  const fs::path root = base() / "Blank";
  for (const char* folder : {"blueprints", "cards", "designs"}) {
    EXPECT_TRUE(fs::is_directory(root / folder)) << folder;
    EXPECT_TRUE(fs::is_empty(root / folder)) << folder;
  }
  EXPECT_FALSE(fs::exists(root / "cpp"));
  EXPECT_EQ(read_text(root / "dependency_map/_dependency_map.md"),
            "# Dependency Map — Blank\n\n*Auto-generated by Wirevane export.*\n\n");
  EXPECT_EQ(read_text(root / "snapshot/_snapshot.md"),
            "# Project Snapshot — Blank\n\n## Blueprints\n\n"
            "| Blueprint | Functions | With BGL | Empty | Completed |\n"
            "|-----------|-----------|----------|-------|-----------|\n"
            "\n**Total functions:** 0  \n**With BGL:** 0 (—)  \n**Empty (no nodes):** 0  \n\n");
}

TEST_F(ExportProject, RootNeverReusesAnEntryUnlessAskedTo) {
  fs::create_directories(base() / "My Game");
  fs::create_directories(base() / "My Game (2)");
  EXPECT_EQ(exported(false), base() / "My Game (3)");
  // A file counts as taken too.
  put_file(base() / "My Game (4)", "x");
  EXPECT_EQ(exported(), base() / "My Game (5)");
  const json null_overwrite{
      {"projectId", "p1"}, {"exportDir", base().string()}, {"overwrite", nullptr}};
  EXPECT_EQ(f.ok("export_project", null_overwrite.dump()), (base() / "My Game (6)").string());

  // With overwrite the plain folder is written again; files no export writes stay.
  put_file(base() / "My Game" / "mine.txt", "keep");
  put_file(base() / "My Game" / "_project.json", "old");
  // The user's "_project.json" is kept beside the export's, and the answer says so.
  EXPECT_EQ(exported(true), (base() / "My Game").string() +
                                "\nThe export writes its own _project.json; yours is kept as "
                                "_project (yours).json.");
  EXPECT_EQ(read_text(base() / "My Game" / "mine.txt"), "keep");
  EXPECT_TRUE(read_text(base() / "My Game" / "_project.json").starts_with("{\n"));
  EXPECT_EQ(read_text(base() / "My Game" / "_project (yours).json"), "old");
}

// Items deleted, renamed or moved since the first export leave nothing behind in its folder.
TEST_F(ExportProject, OverwritingLeavesNothingOfItemsThatAreGone) {
  const fs::path root = exported(true);
  put_file(root / "mine.txt", "keep");
  put_file(root / "blueprints/BP_Util/sketch.txt", "keep");
  put_file(root / "blueprints/BP_Hero/todo.md", "keep");
  put_file(root / "cpp/readme.md", "keep");

  f.db().exec(
      "DELETE FROM blueprints WHERE id = 'b2';"
      "UPDATE functions SET name = 'Blast' WHERE id = 'f1';"
      "UPDATE cards SET kind = 'note' WHERE kind = 'bug';"
      "UPDATE designs SET title = 'Sound' WHERE id = 'd2';"
      "DELETE FROM cpp_classes;");
  EXPECT_EQ(exported(true), root);

  // The folder holds what a first export of the project as it is now writes, and the user's
  // own files.
  const fs::path fresh =
      f.ok("export_project",
           json{{"projectId", "p1"}, {"exportDir", (f.dir() / "fresh").string()}}.dump())
          .get<std::string>();
  auto expected = test::read_tree(fresh);
  for (const char* mine : {"mine.txt", "blueprints/BP_Util/sketch.txt",
                           "blueprints/BP_Hero/todo.md", "cpp/readme.md"}) {
    expected[mine] = "keep";
  }
  EXPECT_EQ(test::read_tree(root), expected);

  const std::string id =
      f.ok("import_project", json{{"importDir", root.string()}}.dump()).get<std::string>();
  EXPECT_EQ(test::inventory(f.db(), id), test::inventory(f.db(), "p1"));
}

TEST_F(ExportProject, NameThatSanitizesAway) {
  f.db().exec("UPDATE projects SET name = ' ?/ ' WHERE id = 'p1'");
  EXPECT_EQ(exported(), base() / "__");
  f.db().exec("UPDATE projects SET name = '  ' WHERE id = 'p1'");
  EXPECT_EQ(exported(), base() / " (2)");
  EXPECT_EQ(exported(true), base() / "");
  EXPECT_TRUE(fs::exists(base() / "_project.json"));
}

TEST_F(ExportProject, Failures) {
  EXPECT_EQ(run("nope").body, "Project not found: Query returned no rows");
  EXPECT_FALSE(fs::exists(base()));

  EXPECT_EQ(run("p1", "yes").body,
            "invalid args `overwrite` for command `export_project`: invalid type: string "
            "\"yes\", expected a boolean");
  EXPECT_EQ(f.error("export_project", R"({"projectId": "p1"})"),
            "invalid args `exportDir` for command `export_project`: command export_project "
            "missing required key exportDir");
  EXPECT_FALSE(fs::exists(base()));

  // A file where the export's folder belongs ends the export and stays.
  put_file(base() / "My Game", "in the way");
  EXPECT_EQ(run("p1", true).body, "File exists (os error 17)");
  EXPECT_EQ(read_text(base() / "My Game"), "in the way");

  const std::string nul_dir = base().string() + '\0' + "side";
  EXPECT_EQ(f.error("export_project", json{{"projectId", "p1"}, {"exportDir", nul_dir}}.dump()),
            "file name contained an unexpected NUL byte");
}

// Sets the hook an export calls before each file for the life of the object.
class FileHook {
 public:
  explicit FileHook(ExportFileHook hook) { set_export_file_hook(std::move(hook)); }
  FileHook(const FileHook&) = delete;
  FileHook& operator=(const FileHook&) = delete;
  ~FileHook() { set_export_file_hook(nullptr); }
};

// Everything under a folder, folders and links included, by path: a file with its bytes.
std::map<std::string, std::string> everything(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = fs::relative(entry.path(), folder).string();
    entries[path] = entry.is_regular_file() ? read_text(entry.path()) : "(folder)";
  }
  return entries;
}

// The export's own files in a whole tree: a half-written file, a lock or a mark of completion.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& [path, content] : everything(folder)) {
    const std::string name = fs::path(path).filename().string();
    if (name.ends_with(".part") || name == kExportLockName || name == "_project.json") {
      found.push_back(path);
    }
  }
  return found;
}

// A write that fails, as on a full disk, at the first file, at a card, or at the mark of
// completion, which comes last: the export answers the failure, an earlier export stays whole
// and importable, and nothing the failed export made stays behind.
TEST_F(ExportProject, AFailedExportLeavesTheEarlierOneWhole) {
  struct Case {
    const char* what;
    bool overwrite;
    bool earlier;
    std::string fail_at;  // the first file whose path starts so
  };
  const Case cases[] = {
      {"overwrite, first file", true, true, "blueprints/"},
      {"overwrite, a card", true, true, "cards/"},
      {"overwrite, the mark of completion", true, true, "_project.json"},
      {"first overwrite", true, false, "cards/"},
      {"new folder", false, true, "cards/"},
      {"new folder, the mark of completion", false, true, "_project.json"},
  };
  const std::string full = "No space left on device (os error 28)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(base());
    if (c.earlier) {
      exported(true);
      put_file(base() / "My Game" / "mine.txt", "keep");
    }
    fs::create_directories(base());
    const auto before = everything(base());
    {
      const FileHook fail([&](const fs::path& path) {
        if (path.string().starts_with(c.fail_at)) throw Error(full);
      });
      EXPECT_EQ(run("p1", c.overwrite).body, full);
    }
    EXPECT_EQ(everything(base()), before);
    if (c.earlier) {
      EXPECT_TRUE(
          f.invoke("import_project", json{{"importDir", (base() / "My Game").string()}}.dump()).ok);
    }
  }
}

// The folder an export writes into is removed or moved while it writes. Every write goes
// through the folder it made, so nothing is written anywhere else and nothing is marked
// complete; the answer names the folder. An earlier export removed meanwhile only frees its place.
TEST_F(ExportProject, AFolderTakenAwayWhileTheExportWritesIsNeverMarkedComplete) {
  enum class Take { written, inner, earlier };
  struct Case {
    const char* what;
    bool overwrite;
    Take take;
    bool move;
  };
  const Case cases[] = {
      {"new folder removed", false, Take::written, false},
      {"new folder moved", false, Take::written, true},
      {"folder beside the earlier export removed", true, Take::written, false},
      {"folder beside the earlier export moved", true, Take::written, true},
      {"a folder inside the new folder removed", false, Take::inner, false},
      {"a folder inside the folder beside the earlier export moved", true, Take::inner, true},
      {"earlier export removed", true, Take::earlier, false},
  };
  const fs::path root = base() / "My Game";
  const fs::path moved = f.dir() / "moved";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(base());
    fs::remove_all(moved);
    exported(true);
    const auto earlier = everything(root);
    fs::path taken;
    Outcome outcome;
    {
      const FileHook take([&](const fs::path& path) {
        if (!taken.empty() || !path.string().starts_with("cards/")) return;
        taken = root;
        // Both kinds of export write into a hidden folder beside the earlier one.
        if (c.take != Take::earlier) {
          for (const auto& entry : fs::directory_iterator(base())) {
            if (entry.path().filename().string().ends_with(".part")) taken = entry.path();
          }
        }
        if (c.take == Take::inner) taken /= "blueprints";
        if (c.move) {
          fs::rename(taken, moved);
        } else {
          fs::remove_all(taken);
        }
      });
      outcome = run("p1", c.overwrite);
    }
    if (c.take == Take::earlier) {
      EXPECT_TRUE(outcome.ok) << outcome.body;
      EXPECT_EQ(leftovers(base()), std::vector<std::string>{"My Game/_project.json"});
      continue;
    }
    EXPECT_EQ(outcome.body,
              wv::format("The folder {} was removed or moved while the export was writing into "
                         "it; the export is not complete",
                         taken.string()));
    EXPECT_EQ(everything(root), earlier);
    EXPECT_EQ(leftovers(base()), std::vector<std::string>{"My Game/_project.json"});
    if (c.move && c.take == Take::written) {
      EXPECT_EQ(everything(moved), (std::map<std::string, std::string>{}));
    }
  }
}

// Rewriting one function neither finishes a folder nor unfinishes one.
TEST_F(ExportProject, RewritingOneFunctionLeavesTheMarkOfCompletionAlone) {
  const fs::path root = base() / "My Game";
  const auto import = [&] {
    return f.invoke("import_project", json{{"importDir", root.string()}}.dump());
  };
  const std::string fire = json{{"functionId", "f1"}, {"exportDir", base().string()}}.dump();
  EXPECT_EQ(f.ok("auto_export_function", fire), nullptr);
  EXPECT_EQ(import().body, "Not a valid Wirevane export: _project.json not found");
  exported(true);
  EXPECT_EQ(f.ok("auto_export_function", fire), nullptr);
  EXPECT_TRUE(import().ok);
}

// Two programs writing one folder at once would leave it holding some of each one's files.
TEST_F(ExportProject, HoldsItsFolderWhileItWrites) {
  const fs::path root = base() / "My Game";
  fs::create_directories(root);
  const std::string busy =
      wv::format("Another export is writing into {}; try again when it is done", root.string());
  {
    const ExportLock other(Folder::open(root), root);
    EXPECT_EQ(run("p1", true).body, busy);
    EXPECT_EQ(f.error("auto_export_function",
                      json{{"functionId", "f1"}, {"exportDir", base().string()}}.dump()),
              busy);
    EXPECT_FALSE(fs::exists(root / "_project.json"));
    EXPECT_FALSE(fs::exists(root / "blueprints"));
    // Without overwrite the export takes a folder of its own.
    EXPECT_EQ(exported(false), base() / "My Game (2)");
  }
  EXPECT_EQ(exported(true), root);
  EXPECT_FALSE(fs::exists(root / kExportLockName));

  // The lock file of a killed export is no longer locked: its process took the lock with it.
  put_file(root / kExportLockName, "");
  EXPECT_EQ(exported(true), root);
  EXPECT_FALSE(fs::exists(root / kExportLockName));
}

// A lock file that is no file cannot be taken: the answer names it and says why, and the
// earlier export stays as it was.
TEST_F(ExportProject, ALockThatCannotBeTakenIsNamed) {
  const fs::path root = base() / "My Game";
  const fs::path lock = root / kExportLockName;
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string why;
  };
  const Case cases[] = {
      {"a folder", [&] { fs::create_directory(lock); }, "Is a directory (os error 21)"},
      {"a link to a file", [&] { fs::create_symlink(root / "_project.json", lock); },
       "Too many levels of symbolic links (os error 40)"},
      {"a link leading nowhere", [&] { fs::create_symlink(root / "gone", lock); },
       "Too many levels of symbolic links (os error 40)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(base());
    exported(true);
    c.spoil();
    const auto before = test::read_tree(root);
    const std::string refused =
        wv::format("Cannot take the export lock {}: {}", lock.string(), c.why);
    EXPECT_EQ(run("p1", true).body, refused);
    EXPECT_EQ(f.error("auto_export_function",
                      json{{"functionId", "f1"}, {"exportDir", base().string()}}.dump()),
              refused);
    EXPECT_EQ(test::read_tree(root), before);
  }
}

// Two programs, each with a project "Dup" of its own functions, export into one folder at once.
// The smaller export ends while the larger one still writes.
TEST(ExportRace, OneFolderHoldsOneWholeExport) {
  const test::TempDir base;
  struct Side {
    std::string prefix;
    int functions = 0;
    test::CommandFixture f;
    Outcome outcome{};
  };
  Side sides[2];
  sides[0].prefix = "A_";
  sides[0].functions = 5;
  sides[1].prefix = "B_";
  sides[1].functions = 60;
  for (Side& side : sides) {
    side.f.db().exec(
        "INSERT INTO projects (id, name, directory) VALUES ('p', 'Dup', 'Dup');"
        "INSERT INTO blueprints (id, project_id, name) VALUES ('b', 'p', 'BP_Dup');");
    for (int i = 0; i < side.functions; ++i) {
      const std::string id = wv::format("f{}", i);
      side.f.db().run(
          "INSERT INTO functions (id, blueprint_id, name, notes) VALUES (?1, 'b', ?2, ?3)", id,
          wv::format("{}{}", side.prefix, i), std::string(20000, 'n'));
      side.f.db().run(
          "INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y) VALUES "
          "(?1, ?2, 'F', 'Call', 0, 0)",
          "n" + id, id);
    }
  }
  const std::string args =
      json{{"projectId", "p"}, {"exportDir", base.path().string()}, {"overwrite", true}}.dump();
  const fs::path root = base.path() / "Dup";
  const std::string busy =
      wv::format("Another export is writing into {}; try again when it is done", root.string());
  std::vector<std::string> own[2];
  for (int s = 0; s < 2; ++s) {
    for (int i = 0; i < sides[s].functions; ++i) {
      own[s].push_back(wv::format("{}{}", sides[s].prefix, i));
    }
    std::sort(own[s].begin(), own[s].end());
  }
  test::CommandFixture reader;

  // Each round is a race of its own; a few make a lost race show.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(wv::format("round {}", round));
    std::latch start(2);
    {
      std::jthread first([&] {
        start.arrive_and_wait();
        sides[0].outcome = sides[0].f.invoke("export_project", args);
      });
      std::jthread second([&] {
        start.arrive_and_wait();
        sides[1].outcome = sides[1].f.invoke("export_project", args);
      });
    }
    for (const Side& side : sides) {
      EXPECT_TRUE(side.outcome.ok || side.outcome.body == busy) << side.outcome.body;
    }
    ASSERT_TRUE(sides[0].outcome.ok || sides[1].outcome.ok);

    // The folder imports as the whole project of a side that answered "exported".
    const std::string id =
        reader.ok("import_project", json{{"importDir", root.string()}}.dump()).get<std::string>();
    Statement names = reader.db().prepare(
        "SELECT f.name FROM functions f JOIN blueprints b ON b.id = f.blueprint_id "
        "WHERE b.project_id = ?1 ORDER BY f.name");
    names.bind(id);
    std::vector<std::string> imported;
    while (names.step()) imported.push_back(names.text(0));
    EXPECT_TRUE((sides[0].outcome.ok && imported == own[0]) ||
                (sides[1].outcome.ok && imported == own[1]))
        << imported.size() << " functions";
  }
}

// Moves the program to a folder of its own for the life of the object.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const fs::path& folder) : old_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~ScopedWorkingFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// A relative or empty path would name a place in whatever folder the program started in.
TEST_F(ExportProject, PathsMustBeAbsolute) {
  const test::TempDir working;
  const ScopedWorkingFolder in(working.path());
  put_file(working.path() / "in/_project.json", "{}");
  struct Case {
    const char* command;
    const char* key;
    const char* path;
  };
  const Case cases[] = {
      {"export_project", "exportDir", ""},        {"export_project", "exportDir", "Conf"},
      {"export_project", "exportDir", "./out"},   {"auto_export_function", "exportDir", ""},
      {"auto_export_function", "exportDir", "x"}, {"import_project", "importDir", ""},
      {"import_project", "importDir", "in"},      {"read_text_file", "path", "in/_project.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wv::format("{} {}", c.command, c.path));
    const json args{{"projectId", "p1"}, {"functionId", "f1"}, {c.key, c.path}};
    EXPECT_EQ(f.error(c.command, args.dump()),
              wv::format("invalid args `{}` for command `{}`: invalid value: string {}, "
                         "expected an absolute path",
                         c.key, c.command, json(c.path).dump()));
  }
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(working.path())) {
    entries.push_back(fs::relative(entry.path(), working.path()).string());
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"in", "in/_project.json"}));
  EXPECT_EQ(f.db().one("SELECT COUNT(*) FROM projects").integer(0), 1);
}

// No export leaves a half-written file in a folder that shows: it writes in a hidden work folder
// that goes as a whole. So a file named like one, in the export's folders or beside them, is the
// user's, and stays through every kind of export.
TEST_F(ExportProject, KeepsTheUsersFilesNamedLikeHalfWrittenOnes) {
  const fs::path root = exported(true);
  const std::string part = "." + new_uuid() + ".part";
  const std::string paths[] = {
      part,
      "blueprints/" + part,
      "blueprints/BP_Hero/" + part,
      "blueprints/BP_Gone/" + part,
      "cards/" + part,
      "cards/Bugs/" + part,
      "designs/" + part,
      "cpp/" + part,
      "dependency_map/" + part,
      "snapshot/" + part,
      "blueprints/BP_Hero/.draft.part",
      "notes/" + part,
      "../" + part,
  };
  for (const std::string& path : paths) put_file(root / path, std::string(1 << 20, 'x') + path);
  EXPECT_TRUE(f.ok("import_project", json{{"importDir", root.string()}}.dump()).is_string());

  EXPECT_EQ(exported(true), root);
  EXPECT_TRUE(f.invoke("auto_export_function",
                       json{{"functionId", "f1"}, {"exportDir", base().string()}}.dump())
                  .ok);
  EXPECT_EQ(exported(false), base() / "My Game (2)");
  for (const std::string& path : paths) {
    EXPECT_EQ(read_file(root / path), std::string(1 << 20, 'x') + path) << path;
  }
}

enum class Kill { overwrite, plain, automatic };

// Runs an export of the database's project, or the automatic export of function f1, in a child
// process that is killed, as kill -9 kills it, just before it writes the first file whose path
// starts with `at`. The child opens the database anew, as a connection is not to be shared across
// a fork.
void kill_export_at(const fs::path& database, const fs::path& dir, const std::string& at,
                    Kill kill) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    set_export_file_hook([&](const fs::path& path) {
      if (path.string().starts_with(at)) ::raise(SIGKILL);
    });
    try {
      const Db db = open_database(database.string());
      if (kill == Kill::automatic) {
        write_function_export(db, "f1", dir);
      } else {
        write_project_export(db, "p1", dir, kill == Kill::overwrite);
      }
    } catch (const Error&) {
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed at " << at;
}

// The entries under a folder that have a hidden name in their path, as `everything` gives them.
std::map<std::string, std::string> hidden_entries(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& [path, content] : everything(folder)) {
    const fs::path parts(path);
    if (std::any_of(parts.begin(), parts.end(),
                    [](const fs::path& part) { return part.native().starts_with('.'); })) {
      found[path] = content;
    }
  }
  return found;
}

// Exports killed at a point, then the next export beside them: it leaves no hidden folder and no
// lock behind, keeps every hidden folder that is not provably a killed export's work folder, and
// every folder that shows is a whole export.
TEST_F(ExportProject, AKilledExportLeavesNothingOnceTheNextHasRun) {
  enum class Next { overwrite, new_folder, automatic };
  struct Case {
    const char* what;
    std::vector<std::string> kills;
    Next next;
    // Makes a hidden entry beside the export that must stay as it is.
    std::function<void(const fs::path& beside)> hand_made;
    Kill killed = Kill::overwrite;
  };
  std::optional<ExportLock> live;
  const fs::path outside = f.dir() / "outside";
  const auto work_name = [] { return "." + new_uuid() + ".part"; };
  const auto folder_with = [](const fs::path& folder,
                              std::initializer_list<std::string_view> files) {
    fs::create_directories(folder);
    for (std::string_view file : files) put_file(folder / file, "mine");
  };
  const Case cases[] = {
      {"killed at the first file, then an overwrite", {"blueprints/"}, Next::overwrite, nullptr},
      {"killed at a card, then an export to a new folder", {"cards/"}, Next::new_folder, nullptr},
      {"killed at the mark of completion, then an automatic export",
       {"_project.json"},
       Next::automatic,
       nullptr},
      {"killed twice, then an overwrite", {"cards/", "_project.json"}, Next::overwrite, nullptr},
      {"a live export's work folder",
       {"cards/"},
       Next::overwrite,
       [&](const fs::path& beside) {
         const fs::path work = beside / work_name();
         fs::create_directories(work);
         live.emplace(Folder::open(work), work, kExportWorkLockName);
       }},
      {"an earlier export moved aside, its lock free",
       {"cards/"},
       Next::overwrite,
       [&](const fs::path& beside) {
         folder_with(beside / work_name(), {kExportLockName, "_project.json", "mine.txt"});
       }},
      {"a hidden folder with no lock",
       {"cards/"},
       Next::overwrite,
       [&](const fs::path& beside) { folder_with(beside / work_name(), {"mine.txt"}); }},
      {"a work lock that is a link",
       {"cards/"},
       Next::overwrite,
       [&](const fs::path& beside) {
         folder_with(outside, {"lock"});
         const fs::path work = beside / work_name();
         folder_with(work, {"mine.txt"});
         fs::create_symlink(outside / "lock", work / kExportWorkLockName);
       }},
      {"a link to a folder with a free work lock",
       {"cards/"},
       Next::overwrite,
       [&](const fs::path& beside) {
         folder_with(outside, {kExportWorkLockName, "mine.txt"});
         fs::create_directory_symlink(outside, beside / work_name());
       }},
      {"a name in upper case",
       {"cards/"},
       Next::overwrite,
       [&](const fs::path& beside) {
         std::string name = work_name();
         std::transform(name.begin(), name.end(), name.begin(), ::toupper);
         folder_with(beside / name, {kExportWorkLockName, "mine.txt"});
       }},
      {"a name that is not a work folder's",
       {"cards/"},
       Next::overwrite,
       [&](const fs::path& beside) {
         folder_with(beside / ".draft.part", {kExportWorkLockName, "mine.txt"});
       }},
      {"a plain export killed at the first file, then an overwrite",
       {"blueprints/"},
       Next::overwrite,
       nullptr,
       Kill::plain},
      {"a plain export killed at a card, then a plain export",
       {"cards/"},
       Next::new_folder,
       nullptr,
       Kill::plain},
      {"an automatic export killed at its document, then an overwrite",
       {"blueprints/BP_Hero/Fire.json"},
       Next::overwrite,
       nullptr,
       Kill::automatic},
      {"a plain export killed at its list, then an automatic export",
       {std::string(kExportRecordName)},
       Next::automatic,
       nullptr,
       Kill::plain},
      {"plain exports killed at the mark of completion and at a card, then a plain export",
       {"_project.json", "cards/"},
       Next::new_folder,
       nullptr,
       Kill::plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(base());
    fs::remove_all(outside);
    const fs::path root = exported(true);
    put_file(root / "mine.txt", "keep");
    if (c.hand_made) c.hand_made(base());
    const auto kept = hidden_entries(base());
    const auto outside_before = fs::exists(outside) ? everything(outside) : decltype(kept){};

    for (const std::string& at : c.kills) {
      ASSERT_NO_FATAL_FAILURE(kill_export_at(f.dir() / "wirevane.db", base(), at, c.killed));
    }
    ASSERT_NE(hidden_entries(base()), kept);

    Outcome outcome;
    switch (c.next) {
      case Next::overwrite:
        outcome = run("p1", true);
        break;
      case Next::new_folder:
        outcome = run("p1", false);
        break;
      case Next::automatic:
        outcome = f.invoke("auto_export_function",
                           json{{"functionId", "f1"}, {"exportDir", base().string()}}.dump());
        break;
    }
    EXPECT_TRUE(outcome.ok) << outcome.body;
    // A new folder takes the first free name.
    if (c.next == Next::new_folder) {
      EXPECT_EQ(parse_json(outcome.body), (base() / "My Game (2)").string());
    }
    EXPECT_EQ(hidden_entries(base()), kept);
    for (const auto& entry : fs::directory_iterator(base())) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with('.')) EXPECT_TRUE(fs::exists(entry.path() / "_project.json")) << name;
    }
    if (fs::exists(outside)) EXPECT_EQ(everything(outside), outside_before);
    EXPECT_EQ(read_text(root / "mine.txt"), "keep");
    EXPECT_TRUE(f.invoke("import_project", json{{"importDir", root.string()}}.dump()).ok);
    live.reset();
  }
}

// An export killed where no file hook reaches leaves a folder that shows: a first overwrite
// killed before its first file leaves the folder it made empty, and a plain export killed as it
// takes its name leaves its locks in its whole folder. The next export removes them, and a plain
// export then takes the name the killed one would have.
TEST_F(ExportProject, TheNextExportClearsAKilledOnesFolderThatShows) {
  struct Case {
    const char* what;
    std::function<void()> kill;
    std::string next_root;
  };
  const Case cases[] = {
      {"a first overwrite killed before its first file",
       [&] {
         fs::create_directories(base());
         kill_export_at(f.dir() / "wirevane.db", base(), "blueprints/", Kill::overwrite);
       },
       "My Game"},
      {"a plain export killed as it took its name",
       [&] {
         exported(false);
         const fs::path second = exported(false);
         for (std::string_view lock : {kExportLockName, kExportWorkLockName}) {
           put_file(second / lock, "");
         }
       },
       "My Game (3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(base());
    ASSERT_NO_FATAL_FAILURE(c.kill());
    EXPECT_EQ(exported(false), base() / c.next_root);
    for (const auto& [path, content] : everything(base())) {
      const std::string name = fs::path(path).filename().string();
      EXPECT_FALSE(name.starts_with('.')) << path;
    }
    for (const auto& entry : fs::directory_iterator(base())) {
      EXPECT_TRUE(fs::exists(entry.path() / "_project.json")) << entry.path();
    }
  }
}

// A file of the user's stays through the next export however much it looks like one an export
// writes, in every folder an export writes; what an earlier export wrote goes. An export of an
// older version kept no record of its files, so its files are told by their look; a record that
// cannot be read whole removes nothing. A file of the user's where a new item's file goes is kept
// beside it, and the answer says where.
TEST_F(ExportProject, AnExportRemovesOnlyWhatAnExportWrote) {
  struct Case {
    std::string path;
    std::string text;
    const char* copy_of;  // a file of the earlier export the user copied, when not null
    bool kept_without_record;
    const char* kept_as = nullptr;  // where the file is after the export, when not at its path
  };
  const std::string card_like = "---\nid: x\nkind: note\n---\nmy own card";
  const std::string copied_card =
      "---\nid: 9c00bb22-3333-4333-8333-333333333333\nkind: note\ntitle: \"Plain\"\n---\n\ndraft";
  const std::string old_card = "---\nid: 0a1b2c3d-4444-4444-8444-444444444444\nkind: note\n---\n";
  const Case cases[] = {
      {"cards/mycard.md", card_like, nullptr, true},
      {"cards/Notes/mycard.md", card_like, nullptr, true},
      {"cards/Drafts/mycard.md", card_like, nullptr, true},
      {"cards/Notes/Copy of Plain.md", copied_card, nullptr, true},
      {"designs/mycard.md", card_like, nullptr, true},
      {"blueprints/BP_Hero/mycard.md", card_like, nullptr, true},
      {"blueprints/BP_Hero/Fire draft.json", "", "blueprints/BP_Hero/Fire.json", true},
      {"blueprints/BP_Hero/Fire draft.md", "", "blueprints/BP_Hero/Fire.md", true},
      {"designs/Combat draft.json", "", "designs/Combat.json", true},
      {"cpp/UHelper draft.json", "", "cpp/UHelper.json", true},
      // Named as an export names a card or a document: an older version's export wrote it.
      {"cards/Notes/Old_0a1b2c3d.md", old_card, nullptr, false},
      {"cards/Notes/Old_0a1b2c3d (2).md", old_card, nullptr, false},
      {"blueprints/BP_Hero/Gone (2).json", R"({"name": "Gone", "wirevane_export": "1.0"})", nullptr,
       false},
      {"blueprints/BP_Hero/Gone (2).md", "gone", nullptr, false},
      // Where the files of a function and a card made after the earlier export go.
      {"blueprints/BP_Hero/NewFn.md", "my own notes", nullptr, true,
       "blueprints/BP_Hero/NewFn (yours).md"},
      {"blueprints/BP_Hero/NewFn.json", R"({"mine": true})", nullptr, true,
       "blueprints/BP_Hero/NewFn (yours).json"},
      {"cards/Notes/New_5e5e5e5e.md", card_like, nullptr, true,
       "cards/Notes/New_5e5e5e5e (yours).md"},
  };
  enum class Record { whole, none, unreadable };
  struct List {
    const char* what;
    Record record;
    std::function<void(const fs::path& list)> change;
  };
  const fs::path outside = f.dir() / "outside";
  const auto append = [](std::string_view bytes) {
    return [bytes](const fs::path& list) { put_file(list, read_text(list) + std::string(bytes)); };
  };
  const List lists[] = {
      {"with a record", Record::whole, nullptr},
      {"an older version's export", Record::none, [](const fs::path& list) { fs::remove(list); }},
      {"a record with a byte that is not UTF-8", Record::unreadable, append("\"\xff\"\n")},
      {"a record with a NUL", Record::unreadable, append(std::string_view("\"a\"\0\n", 5))},
      {"a record without its final line feed", Record::unreadable,
       [](const fs::path& list) {
         const std::string text = read_text(list);
         put_file(list, text.substr(0, text.size() - 1));
       }},
      {"a record that is a folder", Record::unreadable,
       [](const fs::path& list) {
         fs::remove(list);
         put_file(list / "mine.txt", "mine");
       }},
      {"a record that is a link", Record::unreadable,
       [&](const fs::path& list) {
         put_file(outside / "list.txt", read_text(list));
         fs::remove(list);
         fs::create_symlink(outside / "list.txt", list);
       }},
  };
  for (const List& list : lists) {
    SCOPED_TRACE(list.what);
    const bool with_record = list.record != Record::none;
    fs::remove_all(base());
    fs::remove_all(outside);
    f.db().exec(
        "DELETE FROM functions WHERE id = 'f-new';"
        "DELETE FROM cards WHERE id = '5e5e5e5e-5555-4555-8555-555555555555';");
    const fs::path root = exported(true);
    f.db().exec(
        "INSERT INTO functions (id, blueprint_id, name) VALUES ('f-new', 'b1', 'NewFn');"
        "INSERT INTO cards (id, project_id, kind, status, title, created_by, order_index) VALUES "
        "('5e5e5e5e-5555-4555-8555-555555555555', 'p1', 'note', 'open', 'New', 'user', 3);");
    // A function's files written by the automatic export under a name the next export drops.
    f.db().exec("UPDATE functions SET name = 'Assist' WHERE id = 'f3'");
    f.ok("auto_export_function", json{{"functionId", "f3"}, {"exportDir", base().string()}}.dump());
    f.db().exec("UPDATE functions SET name = 'Helper' WHERE id = 'f3'");
    ASSERT_TRUE(fs::exists(root / "blueprints/BP_Util/Assist.json"));

    std::map<std::string, std::string> texts;
    for (const Case& c : cases) {
      texts[c.path] = c.copy_of ? read_text(root / c.copy_of) : c.text;
      put_file(root / c.path, texts[c.path]);
    }
    if (list.change) list.change(root / kExportRecordName);

    const Outcome outcome = run("p1", true);
    ASSERT_TRUE(outcome.ok) << outcome.body;
    const std::string answer = parse_json(outcome.body).get<std::string>();
    EXPECT_TRUE(answer.starts_with(root.string() + "\n")) << answer;
    for (const Case& c : cases) {
      if (with_record || c.kept_without_record) {
        EXPECT_EQ(read_file(root / (c.kept_as ? c.kept_as : c.path)), texts[c.path]) << c.path;
      } else {
        EXPECT_FALSE(fs::exists(root / c.path)) << c.path;
      }
      if (c.kept_as) {
        EXPECT_NE(answer.find(wv::format("The export writes its own {}; yours is kept as {}.",
                                         c.path, c.kept_as)),
                  std::string::npos)
            << answer;
      }
    }
    // Files of an item that is gone go when a record proves them the export's.
    EXPECT_EQ(fs::exists(root / "blueprints/BP_Util/Assist.json"),
              list.record == Record::unreadable);
    EXPECT_EQ(fs::exists(root / "blueprints/BP_Util/Assist.md"), list.record == Record::unreadable);
    EXPECT_EQ(answer.find("could not be read whole") != std::string::npos,
              list.record == Record::unreadable)
        << answer;
    if (list.record == Record::unreadable) {
      EXPECT_TRUE(fs::exists(fs::symlink_status(root / "_export_files (yours).txt")));
    }
    EXPECT_EQ(read_text(root / "cards/Notes/Plain_9c00bb22.md").find("draft"), std::string::npos);
  }
}

class AutoExport : public ExportProject {
 protected:
  Outcome run_auto(const std::string& function_id) {
    return f.invoke("auto_export_function",
                    json{{"functionId", function_id}, {"exportDir", base().string()}}.dump());
  }
};

// The export and the canvas read one graph; only what a bad node row does differs.
TEST_F(ExportProject, BadGraphRows) {
  f.db().exec(
      "INSERT INTO pins (id, node_id, name, direction, pin_type, sort_order) "
      "VALUES ('p-bad', 'n2', X'41', 'input', 'exec', 2)");
  const fs::path root = exported();
  EXPECT_EQ(read_text(root / "blueprints/BP_Hero/Fire.json").find("p-bad"), std::string::npos);
  const json canvas = f.ok("get_function_graph", R"({"functionId": "f1"})");
  EXPECT_EQ(canvas.dump().find("p-bad"), std::string::npos);
  EXPECT_EQ(canvas["nodes"].size(), 2u);

  f.db().exec(
      "INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y) "
      "VALUES ('n-bad', 'f1', 'F', 'Broken', 'far', 0)");
  const Outcome failed = run("p1", true);
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.body.starts_with("Invalid column type Text at index: ")) << failed.body;
  EXPECT_NE(failed.body.find("pos_x"), std::string::npos) << failed.body;
  EXPECT_EQ(f.ok("get_function_graph", R"({"functionId": "f1"})")["nodes"].size(), 2u);
}

TEST_F(AutoExport, WritesOnlyTheFunctionsTwoFiles) {
  fs::create_directories(base() / "My Game");  // a full export would now go to "My Game (2)"
  const Outcome outcome = run_auto("f1");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  EXPECT_EQ(outcome.body, "null");
  const fs::path folder = base() / "My Game" / "blueprints" / "BP_Hero";
  EXPECT_EQ(test::read_tree(base() / "My Game").size(), 2u);
  EXPECT_EQ(read_text(folder / "Fire.md"), "Shoots\nfast");
  EXPECT_EQ(read_text(folder / "Fire.json"),
            read_text(exported(true) / "blueprints" / "BP_Hero" / "Fire.json"));

  ASSERT_TRUE(run_auto("f2").ok);
  EXPECT_EQ(read_text(folder / "BeginPlay.md"), "");
}

// The automatic export writes where the full export put the function, whatever its name.
TEST_F(AutoExport, NamesFilesAsTheFullExportDoes) {
  std::string cjk;
  for (int i = 0; i < 100; ++i) cjk += "漢";
  f.db().exec(
      "INSERT INTO blueprints (id, project_id, name) VALUES ('b3', 'p1', 'BP?Hero');"
      "INSERT INTO functions (id, blueprint_id, name, notes) VALUES ('f4', 'b1', '_blueprint', "
      "'gate'), ('f5', 'b1', 'Init?', NULL), ('f6', 'b1', 'Init*', NULL), ('f7', 'b3', 'Fire', "
      "'other fire'), ('f8', 'b1', '" +
      cjk + "', 'long');");
  const fs::path root = exported(true);
  const std::string blueprint_doc = read_text(root / "blueprints/BP_Hero (2)/_blueprint.json");
  struct Case {
    std::string function_id;
    std::string stem;
    std::string notes;
  };
  std::string cut;
  for (int i = 0; i < 83; ++i) cut += "漢";
  const Case cases[] = {
      {"f1", "BP_Hero (2)/Fire", "Shoots\nfast"},
      {"f4", "BP_Hero (2)/_blueprint (2)", "gate"},
      {"f6", "BP_Hero (2)/Init_", ""},
      {"f5", "BP_Hero (2)/Init_ (2)", ""},
      {"f7", "BP_Hero/Fire", "other fire"},
      {"f8", "BP_Hero (2)/" + cut, "long"},
  };
  for (const Case& c : cases) {
    const fs::path file = root / "blueprints" / c.stem;
    const std::string document = read_text(file.string() + ".json");
    ASSERT_TRUE(run_auto(c.function_id).ok) << c.function_id;
    EXPECT_EQ(read_text(file.string() + ".json"), document) << c.function_id;
    EXPECT_EQ(read_text(file.string() + ".md"), c.notes) << c.function_id;
  }
  EXPECT_EQ(read_text(root / "blueprints/BP_Hero (2)/_blueprint.json"), blueprint_doc);
}

// An entry of the user's where the automatic export writes a file is kept beside it under a name
// that says whose it is, and the answer says so; the export's own files it replaces.
TEST_F(AutoExport, KeepsTheUsersFileInItsWay) {
  const fs::path folder = base() / "My Game/blueprints/BP_Hero";
  struct Case {
    const char* what;
    const char* function_id;
    bool earlier_export;
    std::function<void()> prepare;
    const char* file;       // the function's file that the user's entry stands in the way of
    const char* more = "";  // what else the answer says
  };
  const Case cases[] = {
      {"never exported", "f1", false, [&] { put_file(folder / "Fire.md", "mine"); }, "Fire.md"},
      {"a function made since the export", "f-new", true,
       [&] {
         f.db().exec(
             "INSERT INTO functions (id, blueprint_id, name) VALUES ('f-new', 'b1', "
             "'NewFn')");
         put_file(folder / "NewFn.json", "mine");
       },
       "NewFn.json"},
      {"a record that cannot be read whole", "f1", true,
       [&] {
         put_file(base() / "My Game" / kExportRecordName, "\"blueprints/BP_Hero/Fire.md\"");
         f.db().exec("UPDATE functions SET notes = 'changed' WHERE id = 'f1'");
       },
       "Fire.md",
       // The list is made anew, the user's kept beside it.
       "\nThe export writes its own _export_files.txt; yours is kept as _export_files "
       "(yours).txt."},
      {"a link of the user's", "f1", true,
       [&] {
         fs::remove(folder / "Fire.md");
         fs::create_symlink(f.dir() / "elsewhere.md", folder / "Fire.md");
       },
       "Fire.md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(base());
    f.db().exec(
        "DELETE FROM functions WHERE id = 'f-new';"
        "UPDATE functions SET notes = 'Shoots\nfast' WHERE id = 'f1'");
    if (c.earlier_export) exported(true);
    c.prepare();
    const fs::path mine = folder / c.file;
    const std::string link = fs::is_symlink(mine) ? fs::read_symlink(mine).string() : "";
    const std::string text = link.empty() ? read_text(mine) : "";

    const Outcome outcome = run_auto(c.function_id);
    ASSERT_TRUE(outcome.ok) << outcome.body;
    const fs::path stem = fs::path(c.file).stem();
    const std::string aside = stem.string() + " (yours)" + fs::path(c.file).extension().string();
    EXPECT_EQ(parse_json(outcome.body),
              wv::format("The export writes its own blueprints/BP_Hero/{}; yours is kept as "
                         "blueprints/BP_Hero/{}.{}",
                         c.file, aside, c.more));
    if (link.empty()) {
      EXPECT_EQ(read_file(folder / aside), text);
    } else {
      EXPECT_EQ(fs::read_symlink(folder / aside).string(), link);
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(mine)));
    EXPECT_TRUE(fs::is_regular_file(folder / (stem.string() + ".json")));
  }
}

TEST_F(AutoExport, UnknownFunctionWritesNothing) {
  EXPECT_EQ(run_auto("nope").body, "Function not found: Query returned no rows");
  EXPECT_FALSE(fs::exists(base()));
}

}  // namespace
}  // namespace wv
