#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands/export.h"
#include "commands/export_fixture.h"
#include "commands/export_lock.h"
#include "lib/format.h"
#include "lib/ids.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using test::put_file;
using test::read_text;

constexpr const char* kNewCardId = "5e5e5e5e-5555-4555-8555-555555555555";

class UsersFiles : public test::ExportFolderTest {
 protected:
  fs::path outside() const { return f.dir() / "outside"; }

  // A function and a card made since the last export, whose files go where the user may have
  // put their own.
  void add_new_items() {
    f.db().exec(
        "INSERT INTO functions (id, blueprint_id, name) VALUES ('f-new', 'b1', 'NewFn');"
        "INSERT INTO cards (id, project_id, kind, status, title, created_by, order_index) VALUES "
        "('" +
        std::string(kNewCardId) + "', 'p1', 'note', 'open', 'New', 'user', 3);");
  }

  void restart() {
    fs::remove_all(base());
    fs::remove_all(outside());
    f.db().exec("DELETE FROM functions WHERE id = 'f-new';");
    f.db().run("DELETE FROM cards WHERE id = ?1", std::string(kNewCardId));
  }
};

// Every path under a folder with a hidden name in it: what an export works in and must not leave.
std::vector<std::string> hidden_paths(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const fs::path path = entry.path().lexically_relative(folder);
    for (const fs::path& part : path) {
      if (part.native().starts_with('.')) {
        found.push_back(path.string());
        break;
      }
    }
  }
  return found;
}

std::string said_kept(const std::string& was, const std::string& now) {
  return wv::format("The export writes its own {}; yours is kept as {}.", was, now);
}

// The files of the user's in an export folder stay out of what its import makes: a folder the
// program wrote imports as the project it exported, whatever the user put beside its files.
TEST_F(UsersFiles, AnExportFolderImportsAsWhatWasExported) {
  struct Case {
    const char* what;
    std::function<void()> put;
  };
  const std::string card_like = "---\nid: x\nkind: note\n---\nmy own card";
  const Case cases[] = {
      {"nothing of the user's", [] {}},
      {"a note where a new card's file goes",
       [&] { put_file(root() / "cards/Notes/New_5e5e5e5e.md", "my own note"); }},
      {"a document where a new function's file goes",
       [&] { put_file(root() / "blueprints/BP_Hero/NewFn.json", R"({"mine": true})"); }},
      {"a folder where a new function's file goes",
       [&] { put_file(root() / "blueprints/BP_Hero/NewFn.json/mine.txt", "mine"); }},
      {"two copies of a function's document",
       [&] {
         const fs::path hero = root() / "blueprints/BP_Hero";
         fs::copy_file(hero / "Fire.json", hero / "Fire (yours).json");
         fs::copy_file(hero / "Fire.json", hero / "Fire (yours 2).json");
       }},
      {"a card, documents and a Blueprint of the user's",
       [&] {
         put_file(root() / "cards/Notes/mycard.md", card_like);
         put_file(root() / "cards/mine.md", card_like);
         put_file(root() / "designs/Mine.json", R"({"title": "Mine"})");
         put_file(root() / "cpp/AMine.json", R"({"name": "AMine"})");
         put_file(root() / "blueprints/BP_Mine/_blueprint.json", R"({"name": "BP_Mine"})");
         put_file(root() / "blueprints/BP_Hero/Sketch.json", R"({"name": "Sketch"})");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    export_project(true);
    add_new_items();
    c.put();
    export_project(true);
    const std::string id = imported(root()).id;
    EXPECT_EQ(test::inventory(f.db(), id), test::inventory(f.db(), "p1"));
    // The function's notes come from its own note, not from the user's beside it.
    EXPECT_EQ(f.db()
                  .one("SELECT COUNT(*) FROM functions f JOIN blueprints b ON b.id = "
                       "f.blueprint_id WHERE b.project_id = ?1 AND f.notes = 'mine'",
                       id)
                  .integer(0),
              0);
  }
}

// A list of the export's files that cannot be read whole cannot tell the export's files from the
// user's: the import reads none of the folder and says which file to mend.
TEST_F(UsersFiles, AListThatCannotBeReadWholeIsNotImportedBy) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string answer;
  };
  const std::string damaged =
      "_export_files.txt: the list of the export's files cannot be read whole, so the import "
      "cannot tell them from files of yours; mend the list, or remove it to import every file of "
      "the folder";
  const auto append = [&](std::string_view bytes) {
    put_file(list(), read_text(list()) + std::string(bytes));
  };
  const Case cases[] = {
      {"a byte that is not UTF-8", [&] { append("\"\xff\"\n"); }, damaged},
      {"no final line feed", [&] { append("\"mine.md\""); }, damaged},
      {"a folder in its place",
       [&] {
         fs::remove(list());
         put_file(list() / "mine.txt", "mine");
       },
       damaged},
      {"a link in its place",
       [&] {
         put_file(outside() / "list.txt", read_text(list()));
         fs::remove(list());
         fs::create_symlink(outside() / "list.txt", list());
       },
       damaged},
      {"a whole list that does not name the project's file",
       [&] { put_file(list(), "\"blueprints/BP_Hero/_blueprint.json\"\n"); },
       "Not a valid Wirevane export: _project.json not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    export_project(true);
    c.spoil();
    const std::int64_t projects = f.db().one("SELECT COUNT(*) FROM projects").integer(0);
    EXPECT_EQ(import(root()).body, c.answer);
    EXPECT_EQ(f.db().one("SELECT COUNT(*) FROM projects").integer(0), projects);
  }
}

// A "_project.json" of the user's where the export writes its own is kept beside it, whatever
// the earlier export's list says.
TEST_F(UsersFiles, TheUsersProjectFileIsKept) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  const std::string mine = R"({"name": "My own notes"})";
  const Case cases[] = {
      {"a list that does not name it",
       [&] {
         export_project(true);
         put_file(root() / "_project.json", mine);
         std::string text = read_text(list());
         const std::size_t line = text.find("[\"_project.json\"");
         text.erase(line, text.find('\n', line) + 1 - line);
         put_file(list(), text);
       }},
      {"a folder of the user's without a list", [&] { put_file(root() / "_project.json", mine); }},
      {"a list that cannot be read whole",
       [&] {
         export_project(true);
         put_file(root() / "_project.json", mine);
         put_file(list(), read_text(list()) + "\"\xff\"\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    c.prepare();
    const std::string answer = export_project(true);
    EXPECT_NE(answer.find(said_kept("_project.json", "_project (yours).json")), std::string::npos)
        << answer;
    EXPECT_EQ(read_text(root() / "_project (yours).json"), mine);
    EXPECT_EQ(parse_json(read_text(root() / "_project.json"))["name"], "My Game");
  }
}

// An entry of the user's where any kind of export writes a file or a folder is kept beside it as
// the user's, the export completes, and the answer says where it went.
TEST_F(UsersFiles, AnEntryOfTheUsersInTheWayIsKeptAside) {
  enum class Writer { full, automatic };
  struct Case {
    const char* what;
    Writer writer;
    std::string path;  // where the export writes, inside the root
    std::function<void(const fs::path& entry)> put;
    std::string aside;
  };
  const auto folder = [](const fs::path& entry) {
    fs::remove_all(entry);
    put_file(entry / "mine.txt", "mine");
  };
  const auto file = [](const fs::path& entry) {
    fs::remove_all(entry);
    put_file(entry, "mine");
  };
  const auto link = [&](const fs::path& entry) {
    put_file(outside() / "vault/mine.txt", "mine");
    fs::remove_all(entry);
    fs::create_directory_symlink(outside() / "vault", entry);
  };
  const Case cases[] = {
      {"a folder where a new card's file goes", Writer::full, "cards/Notes/New_5e5e5e5e.md", folder,
       "cards/Notes/New_5e5e5e5e (yours).md"},
      {"a folder where a new function's document goes", Writer::full,
       "blueprints/BP_Hero/NewFn.json", folder, "blueprints/BP_Hero/NewFn (yours).json"},
      {"automatic, a file where the Blueprint's folder goes", Writer::automatic,
       "blueprints/BP_Hero", file, "blueprints/BP_Hero (yours)"},
      {"automatic, a link where the Blueprint's folder goes", Writer::automatic,
       "blueprints/BP_Hero", link, "blueprints/BP_Hero (yours)"},
      {"automatic, a folder where the function's note goes", Writer::automatic,
       "blueprints/BP_Hero/Fire.md", folder, "blueprints/BP_Hero/Fire (yours).md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    export_project(true);
    add_new_items();
    c.put(root() / c.path);
    const auto outside_before =
        fs::exists(outside()) ? test::read_tree(outside()) : std::map<std::string, std::string>{};

    const std::string answer = c.writer == Writer::full ? export_project(true) : auto_export();
    EXPECT_NE(answer.find(said_kept(c.path, c.aside)), std::string::npos) << answer;
    const fs::path kept = root() / c.aside;
    if (fs::is_symlink(kept)) {
      EXPECT_EQ(fs::read_symlink(kept), outside() / "vault");
    } else if (fs::is_directory(kept)) {
      EXPECT_EQ(read_text(kept / "mine.txt"), "mine");
    } else {
      EXPECT_EQ(read_text(kept), "mine");
    }
    EXPECT_FALSE(fs::is_symlink(root() / c.path));
    EXPECT_TRUE(fs::exists(root() / "blueprints/BP_Hero/Fire.json"));
    EXPECT_EQ(hidden_paths(base()), std::vector<std::string>{});
    if (fs::exists(outside())) EXPECT_EQ(test::read_tree(outside()), outside_before);
  }
}

// The automatic export of a folder whose list cannot be read whole keeps the earlier note once,
// and makes the list anew, so its own files are its own on the next run.
TEST_F(UsersFiles, TheAutomaticExportMakesADamagedListAnew) {
  export_project(true);
  put_file(list(), read_text(list()) + "\"\xff\"\n");
  for (int run = 0; run < 5; ++run) {
    f.db().run("UPDATE functions SET notes = ?1 WHERE id = 'f1'", wv::format("run {}", run));
    auto_export();
  }
  std::set<std::string> kept;
  for (const auto& [path, text] : test::read_tree(root())) {
    if (path.find("(yours") != std::string::npos) kept.insert(path);
  }
  EXPECT_EQ(kept, (std::set<std::string>{"_export_files (yours).txt",
                                         "blueprints/BP_Hero/Fire (yours).md"}));
  EXPECT_EQ(read_text(root() / "blueprints/BP_Hero/Fire.md"), "run 4");
  EXPECT_EQ(test::inventory(f.db(), imported(root()).id), test::inventory(f.db(), "p1"));
}

// What an export cannot keep in place is named in every answer: a link of the user's where the
// project's export folder goes, which it replaces, and the hidden folder in which an export
// stopped after its exchange left the earlier export with the user's files.
TEST_F(UsersFiles, AnswersNameWhatIsNotInItsPlace) {
  struct Case {
    const char* what;
    std::function<std::string()> write;
  };
  const Case cases[] = {
      {"an overwrite", [&] { return export_project(true); }},
      {"an automatic export", [&] { return auto_export(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    put_file(outside() / "vault/mine.txt", "mine");
    fs::create_directories(base());
    fs::create_directory_symlink(outside() / "vault", root());
    const std::string answer = c.write();
    EXPECT_NE(answer.find(wv::format("{} was a link to {}; the export made a folder of its own in "
                                     "its place and left {} as it was.",
                                     root().string(), (outside() / "vault").string(),
                                     (outside() / "vault").string())),
              std::string::npos)
        << answer;
    EXPECT_FALSE(fs::is_symlink(root()));
    EXPECT_EQ(test::read_tree(outside()),
              (std::map<std::string, std::string>{{"vault/mine.txt", "mine"}}));
  }

  const Case stranded_cases[] = {
      {"an overwrite", [&] { return export_project(true); }},
      {"an export to a new folder", [&] { return export_project(false); }},
      {"an automatic export", [&] { return auto_export(); }},
  };
  for (const Case& c : stranded_cases) {
    SCOPED_TRACE(c.what);
    restart();
    export_project(true);
    const fs::path hidden = base() / ("." + new_uuid() + ".part");
    for (const std::string name : {std::string(kExportLockName), std::string("_project.json")}) {
      put_file(hidden / name, "mine");
    }
    const auto before = test::read_tree(hidden);
    const std::string answer = c.write();
    EXPECT_NE(answer.find(wv::format("An export that was stopped left an earlier export and files "
                                     "of yours in {}; they are kept there.",
                                     hidden.string())),
              std::string::npos)
        << answer;
    EXPECT_EQ(test::read_tree(hidden), before);
  }
}

}  // namespace
}  // namespace wv
