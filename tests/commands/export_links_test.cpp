#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "commands/export.h"
#include "commands/export_fixture.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using test::put_file;
using test::read_text;

constexpr const char* kMarkerDocument = "{\n  \"wirevane_export\": \"1.0\"\n}";

enum class Writer { full, automatic };

// A link put into an earlier export's folder, to a file or folder outside it, and what the next
// export leaves there.
struct LinkCase {
  const char* name;
  Writer writer;
  const char* inside;           // the entry replaced by the link, under the export root
  const char* target;           // where the link leads, under the outside folder
  bool replaced;                // the export puts its own entry in the link's place
  const char* sql = "";         // a change to the project before the export
  const char* stale = nullptr;  // an export document of an item that is gone since
};

class ExportLinks : public ::testing::Test {
 protected:
  void SetUp() override { test::add_sample_project(f.db()); }

  // The user's own files, beside the export folder.
  void fill_outside() {
    fs::remove_all(outside());
    put_file(outside() / "secret.txt", "secret");
    put_file(outside() / "vault/Fire.json", kMarkerDocument);
    put_file(outside() / "vault/Fire.md", "mine");
    put_file(outside() / "vault/AHero.json", kMarkerDocument);
    put_file(outside() / "old.json", kMarkerDocument);
  }

  fs::path base() const { return f.dir() / "exports"; }
  fs::path outside() const { return f.dir() / "outside"; }
  fs::path root() const { return base() / "My Game"; }

  void write(Writer writer) {
    if (writer == Writer::full) {
      f.ok("export_project",
           json{{"projectId", "p1"}, {"exportDir", base().string()}, {"overwrite", true}}.dump());
    } else {
      f.ok("auto_export_function",
           json{{"functionId", "f1"}, {"exportDir", base().string()}}.dump());
    }
  }

  // What a first export of the project as it is now writes.
  fs::path fresh_export() {
    return f
        .ok("export_project",
            json{{"projectId", "p1"}, {"exportDir", (f.dir() / "fresh").string()}}.dump())
        .get<std::string>();
  }

  test::CommandFixture f;
};

TEST_F(ExportLinks, NothingOutsideTheFolderIsWrittenOrRemoved) {
  const LinkCase cases[] = {
      {"file to a file", Writer::full, "blueprints/BP_Hero/Fire.json", "secret.txt", true},
      {"folder to a folder", Writer::full, "blueprints/BP_Hero", "vault", true},
      {"section folder to a folder", Writer::full, "cards", "vault", true},
      {"link that leads nowhere", Writer::full, "designs/Combat.md", "missing.md", true},
      {"earlier document", Writer::full, "blueprints/BP_Hero/Old.json", "old.json", false},
      {"note of a document that is gone", Writer::full, "blueprints/BP_Hero/Gone.md", "secret.txt",
       false, "", "blueprints/BP_Hero/Gone.json"},
      // The project keeps no C++ classes from here on.
      {"folder of a section that is gone", Writer::full, "cpp", "vault", false,
       "DELETE FROM cpp_classes"},
      {"automatic, file to a file", Writer::automatic, "blueprints/BP_Hero/Fire.md", "secret.txt",
       true},
      {"automatic, folder to a folder", Writer::automatic, "blueprints/BP_Hero", "vault", true},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root());
    fs::remove_all(f.dir() / "fresh");
    fill_outside();
    write(Writer::full);
    f.db().exec(c.sql);
    fs::remove_all(root() / c.inside);
    fs::create_symlink(outside() / c.target, root() / c.inside);
    // A stale document stands for one an older version wrote, which kept no record.
    if (c.stale) {
      put_file(root() / c.stale, R"({"name": "Gone", "wirevane_export": "1.0"})");
      fs::remove(root() / kExportRecordName);
    }
    const auto outside_before = test::read_tree(outside());

    write(c.writer);

    EXPECT_EQ(test::read_tree(outside()), outside_before);
    EXPECT_FALSE(fs::exists(outside() / "missing.md"));
    const fs::path entry = root() / c.inside;
    if (!c.replaced) {
      std::error_code ec;
      EXPECT_EQ(fs::read_symlink(entry, ec), outside() / c.target);
    } else {
      EXPECT_FALSE(fs::is_symlink(entry));
    }
    if (c.stale) {
      EXPECT_FALSE(fs::exists(root() / c.stale));
    }
    // The export still writes its own files.
    if (c.writer == Writer::automatic) {
      EXPECT_EQ(read_text(root() / "blueprints/BP_Hero/Fire.md"), "Shoots\nfast");
    } else if (c.replaced) {
      const fs::path fresh = fresh_export() / c.inside;
      if (fs::is_directory(fresh)) {
        EXPECT_EQ(test::read_tree(entry), test::read_tree(fresh));
      } else {
        EXPECT_EQ(read_text(entry), read_text(fresh));
      }
    }
    if (c.writer == Writer::full) {
      EXPECT_TRUE(fs::exists(root() / "_project.json"));
    }
  }
}

}  // namespace
}  // namespace wv
