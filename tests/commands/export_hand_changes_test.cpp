#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/export_fixture.h"
#include "lib/format.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using test::put_file;
using test::read_text;

// "ü" composed, and decomposed as some file systems write names.
constexpr const char* kComposed = "\xC3\xBC";
constexpr const char* kDecomposed = "u\xCC\x88";

std::string with_u(std::string_view text, const char* u) {
  std::string out;
  for (char c : text) {
    if (c == '~') {
      out += u;
    } else {
      out += c;
    }
  }
  return out;
}

// The sample project with a Blueprint, a function and a card named with an umlaut ('~').
class HandChanges : public test::ExportFolderTest {
 protected:
  void SetUp() override {
    test::ExportFolderTest::SetUp();
    f.db().run("INSERT INTO blueprints (id, project_id, name) VALUES ('b3', 'p1', ?1)",
               with_u("BP_L~fter", kComposed));
    f.db().run(
        "INSERT INTO functions (id, blueprint_id, name, notes) VALUES ('f4', 'b3', ?1, 'Dreht')",
        with_u("Pr~fen", kComposed));
    f.db().run(
        "INSERT INTO cards (id, project_id, kind, status, title, created_by, order_index) VALUES "
        "('aa11bb22-4444-4444-8444-444444444444', 'p1', 'note', 'open', ?1, 'user', 3)",
        with_u("L~fter pr~fen", kComposed));
  }

  // Every item of a project with its texts, sorted: what an import of an unchanged export gives.
  std::vector<std::string> texts(const std::string& project_id) {
    std::vector<std::string> lines;
    for (const char* sql : {
             "SELECT 'function ' || f.name || ': ' || coalesce(f.notes, 'NULL') FROM functions f "
             "JOIN blueprints b ON b.id = f.blueprint_id WHERE b.project_id = ?1",
             "SELECT 'card ' || kind || ' ' || status || ' ' || title || ' ' || "
             "coalesce(blueprint_id IS NOT NULL, 0) || ': ' || body FROM cards WHERE project_id = "
             "?1",
             "SELECT 'design ' || title || ': ' || coalesce(overview, '') || coalesce(notes, '') "
             "FROM designs WHERE project_id = ?1",
             "SELECT 'class ' || name || ': ' || header || coalesce(impl, '') FROM cpp_classes "
             "WHERE project_id = ?1",
         }) {
      Statement stmt = f.db().prepare(sql);
      stmt.bind(project_id);
      while (stmt.step()) lines.push_back(stmt.text(0));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // The inventory of the sample project without the lines named.
  std::vector<std::string> inventory_without(const std::vector<std::string>& lost) {
    std::vector<std::string> lines = test::inventory(f.db(), "p1");
    std::erase_if(lines, [&](const std::string& line) {
      return std::find(lost.begin(), lost.end(), line) != lost.end();
    });
    return lines;
  }

  void rename(const std::string& from, const std::string& to) {
    fs::rename(root() / from, root() / to);
  }

  // Renames the files named with an umlaut as a file system that writes names decomposed does.
  void decompose_names() {
    const std::string folder = with_u("blueprints/BP_L~fter", kDecomposed);
    rename(with_u("blueprints/BP_L~fter", kComposed), folder);
    for (const char* file : {"/Pr~fen.json", "/Pr~fen.md"}) {
      rename(folder + with_u(file, kComposed), folder + with_u(file, kDecomposed));
    }
    rename(with_u("cards/Notes/L~fter pr~fen_aa11bb22.md", kComposed),
           with_u("cards/Notes/L~fter pr~fen_aa11bb22.md", kDecomposed));
  }
};

// An import of a folder with the export's list reads a name written decomposed as the composed
// one, and names every listed file it could not read, the files left out with it, and every file
// of the export's kind the list does not name; the "(yours)" copies on one line.
TEST_F(HandChanges, AnImportNamesEveryFileItDidNotRead) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> lines;
    std::vector<std::string> lost;
  };
  const std::string hero = "blueprints/BP_Hero/";
  const std::string jump = "cards/Bugs/Jump_ fix_3f2a9c1e.md";
  const Case cases[] = {
      {"nothing changed", [] {}, {}, {}},
      {"a deleted Blueprint document",
       [&] { fs::remove(root() / hero / "_blueprint.json"); },
       {"Missing, so not imported: blueprints/BP_Hero/_blueprint.json, and with it "
        "blueprints/BP_Hero/BeginPlay.json, blueprints/BP_Hero/BeginPlay.md, "
        "blueprints/BP_Hero/Fire.json, blueprints/BP_Hero/Fire.md"},
       {"blueprint BP_Hero", "function BP_Hero.BeginPlay", "function BP_Hero.Fire"}},
      {"a renamed card file",
       [&] { rename(jump, "cards/Bugs/Jump.md"); },
       {"Missing, so not imported: " + jump,
        "Not in _export_files.txt, so not imported: cards/Bugs/Jump.md"},
       {"card bug Jump: fix"}},
      {"a renamed Blueprint folder",
       [&] { rename("blueprints/BP_Util", "blueprints/BP_Tools"); },
       {"Missing, so not imported: blueprints/BP_Util/Helper.json",
        "Missing, so not imported: blueprints/BP_Util/Helper.md",
        "Missing, so not imported: blueprints/BP_Util/_blueprint.json",
        "Not in _export_files.txt, so not imported: blueprints/BP_Tools/_blueprint.json, and with "
        "it blueprints/BP_Tools/Helper.json, blueprints/BP_Tools/Helper.md"},
       {"blueprint BP_Util", "function BP_Util.Helper"}},
      {"a deleted function note",
       [&] { fs::remove(root() / hero / "Fire.md"); },
       {"Missing, so not imported: blueprints/BP_Hero/Fire.md"},
       {}},
      {"a function note that is not UTF-8",
       [&] { put_file(root() / hero / "Fire.md", "\xff"); },
       {"Not UTF-8 text, so read as nothing: blueprints/BP_Hero/Fire.md (empty notes)"},
       {}},
      {"names written decomposed", [&] { decompose_names(); }, {}, {}},
      {"files added in the export's own format",
       [&] {
         put_file(root() / "cards/Bugs/Jump again.md",
                  "---\nkind: bug\ntitle: \"Jump again\"\n---\n\nA teammate's card");
         put_file(root() / hero / "Dash.json", R"({"name": "Dash"})");
         put_file(root() / hero / "Dash.md", "Dashes");
         put_file(root() / "designs/Mine.json", R"({"title": "Mine"})");
         put_file(root() / "cpp/AMine.json", R"({"name": "AMine"})");
       },
       {"Not in _export_files.txt, so not imported: blueprints/BP_Hero/Dash.json, and with it "
        "blueprints/BP_Hero/Dash.md",
        "Not in _export_files.txt, so not imported: cards/Bugs/Jump again.md",
        "Not in _export_files.txt, so not imported: cpp/AMine.json",
        "Not in _export_files.txt, so not imported: designs/Mine.json"},
       {}},
      {"copies an export kept aside",
       [&] {
         for (const char* name : {"Fire (yours).json", "Fire (yours).md", "Fire (yours 2).json"}) {
           fs::copy_file(root() / hero / "Fire.json", root() / hero / name);
         }
         fs::copy_file(root() / jump, root() / "cards/Bugs/Jump_ fix_3f2a9c1e (yours).md");
       },
       {"Not imported: 4 copies that an export kept aside as \"(yours)\""},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(base());
    export_project(true);
    c.change();
    const Imported answer = imported(root());
    EXPECT_EQ(answer.lines, c.lines);
    EXPECT_EQ(test::inventory(f.db(), answer.id), inventory_without(c.lost));
  }
}

// A listed file whose text is not what the export wrote there was changed by hand: a re-export,
// full or automatic, keeps it aside as the user's and says so, and the import leaves it out.
TEST_F(HandChanges, AReexportKeepsWhatTheUserChanged) {
  enum class Writer { full, automatic };
  struct Case {
    const char* what;
    Writer writer;
    std::string path;
    std::string aside;
  };
  const Case cases[] = {
      {"a card's note, full", Writer::full, "cards/Bugs/Jump_ fix_3f2a9c1e.md",
       "cards/Bugs/Jump_ fix_3f2a9c1e (yours).md"},
      {"a function's note, full", Writer::full, "blueprints/BP_Hero/Fire.md",
       "blueprints/BP_Hero/Fire (yours).md"},
      {"a function's document, full", Writer::full, "blueprints/BP_Hero/Fire.json",
       "blueprints/BP_Hero/Fire (yours).json"},
      {"a function's note, automatic", Writer::automatic, "blueprints/BP_Hero/Fire.md",
       "blueprints/BP_Hero/Fire (yours).md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(base());
    export_project(true);
    const std::string edited = read_text(root() / c.path) + "\n\nA note of mine.\n";
    put_file(root() / c.path, edited);
    const std::string answer = c.writer == Writer::full ? export_project(true) : auto_export();
    EXPECT_NE(answer.find(wv::format("The export writes its own {}; yours is kept as {}.", c.path,
                                     c.aside)),
              std::string::npos)
        << answer;
    EXPECT_EQ(read_text(root() / c.aside), edited);
    EXPECT_NE(read_text(root() / c.path), edited);
    const Imported again = imported(root());
    EXPECT_EQ(again.lines, std::vector<std::string>{
                               "Not imported: 1 copy that an export kept aside as \"(yours)\""});
    EXPECT_EQ(test::inventory(f.db(), again.id), test::inventory(f.db(), "p1"));
  }
}

// Text files read as the export wrote them after an editor or a checkout on Windows wrote them
// again: a byte-order mark at the start reads as nothing, and CRLF line ends as LF.
TEST_F(HandChanges, TextsReadAsExportedWhateverTheirLineEnds) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> rewrite;
  };
  const auto crlf = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  const Case cases[] = {
      {"a byte-order mark", [](const std::string& text) { return "\xEF\xBB\xBF" + text; }},
      {"CRLF line ends", crlf},
      {"both", [&](const std::string& text) { return "\xEF\xBB\xBF" + crlf(text); }},
  };
  f.db().exec("UPDATE cards SET body = 'Line one\nLine two' WHERE title = 'Plain';");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path unchanged = f.dir() / "unchanged";
    fs::remove_all(base());
    fs::remove_all(unchanged);
    export_project(true);
    fs::copy(root(), unchanged, fs::copy_options::recursive);
    for (const auto& [path, text] : test::read_tree(root()))
      put_file(root() / path, c.rewrite(text));
    const Imported answer = imported(root());
    EXPECT_EQ(answer.lines, std::vector<std::string>{});
    EXPECT_EQ(texts(answer.id), texts(imported(unchanged).id));
  }
}

// The output of a shell command run in the test's folder; a failing command fails the test.
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "";
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << output;
  return output;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// An export kept in git and checked out with CRLF line ends (core.autocrlf) is the export's own:
// re-exported over, nothing shows as changed and nothing is kept aside.
TEST_F(HandChanges, AWindowsCheckoutReexportedShowsNoChange) {
  export_project(true);
  const std::string git =
      "git -c user.name=Test -c user.email=test@example.com "
      "-c init.defaultBranch=main ";
  run(git + "-C " + quoted(root()) + " init -q");
  run(git + "-C " + quoted(root()) + " add -A");
  run(git + "-C " + quoted(root()) + " commit -qm export");
  const fs::path clones = f.dir() / "clones";
  const fs::path clone = clones / "My Game";
  run(git + "clone -q -c core.autocrlf=true " + quoted(root()) + " " + quoted(clone));
  ASSERT_NE(read_text(clone / "_export_files.txt").find("\r\n"), std::string::npos);

  const Outcome outcome = f.invoke(
      "export_project",
      json{{"projectId", "p1"}, {"exportDir", clones.string()}, {"overwrite", true}}.dump());
  ASSERT_TRUE(outcome.ok) << outcome.body;
  EXPECT_EQ(parse_json(outcome.body).get<std::string>(), clone.string());
  EXPECT_EQ(run(git + "-C " + quoted(clone) + " status --porcelain --untracked-files=all"), "");
}

// An export over a folder whose names a file system wrote decomposed knows its own files by
// them: it leaves one file of each, and the folder imports whole.
TEST_F(HandChanges, AReexportOverDecomposedNamesLeavesOneOfEach) {
  export_project(true);
  const auto before = test::read_tree(root());
  decompose_names();
  EXPECT_EQ(export_project(true), root().string());
  EXPECT_EQ(test::read_tree(root()), before);
  const Imported answer = imported(root());
  EXPECT_EQ(answer.lines, std::vector<std::string>{});
  EXPECT_EQ(test::inventory(f.db(), answer.id), test::inventory(f.db(), "p1"));
}

// A list whose line is neither a path nor a path with its size and hash is damaged: the import
// refuses the folder and creates nothing.
TEST_F(HandChanges, ADamagedLineOfTheListRefusesTheImport) {
  for (const char* line : {R"(["cards/a.md", "12", "ab"])", R"(["cards/a.md", 12])",
                           R"([1, 2, "ab"])", R"(["cards/a.md", -1, "ab"])"}) {
    SCOPED_TRACE(line);
    fs::remove_all(base());
    export_project(true);
    put_file(list(), read_text(list()) + line + "\n");
    const std::int64_t projects = f.db().one("SELECT COUNT(*) FROM projects").integer(0);
    EXPECT_NE(import(root()).body.find("_export_files.txt: the list of the export's files cannot "
                                       "be read whole"),
              std::string::npos);
    EXPECT_EQ(f.db().one("SELECT COUNT(*) FROM projects").integer(0), projects);
  }
}

// A list an older version wrote names the paths alone: it still tells the export's files from
// the user's, for the import and for the export over it.
TEST_F(HandChanges, AnOlderVersionsListStillReads) {
  export_project(true);
  std::string older;
  const std::string listed = read_text(list());
  std::string_view rest = listed;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    older += parse_json(rest.substr(0, end))[0].dump() + "\n";
    rest.remove_prefix(end + 1);
  }
  put_file(list(), older);
  put_file(root() / "cards/Notes/mine.md", "---\nkind: note\n---\nmine");
  const Imported answer = imported(root());
  EXPECT_EQ(answer.lines, std::vector<std::string>{
                              "Not in _export_files.txt, so not imported: cards/Notes/mine.md"});
  EXPECT_EQ(test::inventory(f.db(), answer.id), test::inventory(f.db(), "p1"));
  EXPECT_EQ(export_project(true), root().string());
  EXPECT_EQ(read_text(root() / "cards/Notes/mine.md"), "---\nkind: note\n---\nmine");
}

}  // namespace
}  // namespace wv
