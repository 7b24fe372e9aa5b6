/*
 * Drives the project commands through test::CommandFixture, which runs a named command on JSON
 * arguments: ok gives the parsed answer, error the failure text, and invoke the raw outcome with
 * its body. Each test builds its own fixture, whose database starts with no projects, and reads
 * projects back with get_project and list_projects. Some tests write rows straight through f.db()
 * to reach states the commands cannot make, such as old timestamps or text in an integer column.
 */
#include <gtest/gtest.h>

#include "lib/ids.h"
#include "support/fixture.h"

namespace wv {
namespace {

// Uses the name as the directory too, so a second project with the same name collides on
// directory. Answers the new id, or an empty string if the answer has none.
std::string create(test::CommandFixture& f, const char* name) {
  const auto project =
      f.ok("create_project",
           wv::format(R"({{"input": {{"name": "{}", "directory": "{}"}}}})", name, name));
  return project.value("id", "");
}

TEST(Projects, EmptyDatabase) {
  test::CommandFixture f;
  EXPECT_EQ(f.ok("list_projects"), json::array());
  EXPECT_EQ(f.error("get_project", R"({"id": "x"})"), "Project not found: Query returned no rows");
}

TEST(Projects, CreateAnswersTheStoredRecord) {
  test::CommandFixture f;
  const auto before = now_seconds();
  const auto outcome =
      f.invoke("create_project", R"({"input": {"name": " A ", "directory": "d"}})");
  ASSERT_TRUE(outcome.ok) << outcome.body;
  const auto project = parse_json(outcome.body);
  // Fields in declared order, the name stored unchanged.
  EXPECT_TRUE(outcome.body.starts_with(R"({"id":")"));
  EXPECT_NE(outcome.body.find(R"(","name":" A ","directory":"d","created_at":)"),
            std::string::npos);
  EXPECT_EQ(project["id"].get<std::string>().size(), 36u);
  // A 36-character id with '4' at index 14 is the canonical text of a version-4 UUID.
  EXPECT_EQ(project["id"].get<std::string>()[14], '4');
  EXPECT_GE(project["created_at"].get<std::int64_t>(), before);
  EXPECT_EQ(project["created_at"], project["updated_at"]);
  EXPECT_EQ(f.ok("get_project", wv::format(R"({{"id": "{}"}})", project["id"].get<std::string>())),
            project);
}

TEST(Projects, DirectoryIsUnique) {
  test::CommandFixture f;
  create(f, "A");
  const std::string b = create(f, "B");
  EXPECT_EQ(f.error("create_project", R"({"input": {"name": "x", "directory": "A"}})"),
            "UNIQUE constraint failed: projects.directory");
  // Renaming sets the directory to the new name as well, so renaming B to A meets A's directory.
  EXPECT_EQ(f.error("rename_project", wv::format(R"({{"id": "{}", "name": "A"}})", b)),
            "UNIQUE constraint failed: projects.directory");
  EXPECT_EQ(f.ok("get_project", wv::format(R"({{"id": "{}"}})", b))["name"], "B");
  EXPECT_EQ(f.ok("list_projects").size(), 2u);
}

TEST(Projects, RenameMovesTheProjectToTheTop) {
  test::CommandFixture f;
  const std::string a = create(f, "A");
  create(f, "B");
  // Make A the older one, so only the rename can bring it up.
  f.db().run("UPDATE projects SET created_at = 10, updated_at = 10 WHERE id = ?1", a);
  // With both of A's timestamps at 10, B, created just now, leads the list.
  EXPECT_EQ(f.ok("list_projects")[0]["name"], "B");
  EXPECT_EQ(f.ok("rename_project", wv::format(R"({{"id": "{}", "name": "C"}})", a)), nullptr);
  const auto list = f.ok("list_projects");
  EXPECT_EQ(list[0]["name"], "C");
  EXPECT_EQ(list[0]["directory"], "C");
  // Timestamps are whole seconds, so allow for the second that may have passed.
  EXPECT_GE(list[0]["updated_at"].get<std::int64_t>(), now_seconds() - 1);
  EXPECT_EQ(list[0]["created_at"], 10);
}

TEST(Projects, DeletingAnUnknownIdAnswersNull) {
  test::CommandFixture f;
  // An unknown id is not an error.
  EXPECT_EQ(f.ok("delete_project", R"({"id": "none"})"), nullptr);
  EXPECT_EQ(f.ok("list_projects"), json::array());
}

TEST(Projects, DeleteRemovesEverythingOwned) {
  test::CommandFixture f;
  const std::string a = create(f, "A");
  f.db().run("INSERT INTO blueprints (id, project_id, name) VALUES ('b', ?1, 'BP')", a);
  // The function hangs off the blueprint, not the project, so its removal tests the whole chain of
  // ownership.
  f.db().run("INSERT INTO functions (id, blueprint_id, name) VALUES ('f', 'b', 'Fn')");
  f.db().run("INSERT INTO cards (id, project_id, title) VALUES ('c', ?1, 'T')", a);
  f.ok("delete_project", wv::format(R"({{"id": "{}"}})", a));
  for (const char* table : {"blueprints", "functions", "cards"}) {
    EXPECT_EQ(f.db().one(std::string("SELECT COUNT(*) FROM ") + table).integer(0), 0) << table;
  }
}

TEST(Projects, AnUnreadableRowFailsTheList) {
  test::CommandFixture f;
  f.db().run(
      "INSERT INTO projects (id, name, directory, updated_at) VALUES ('p', 'P', 'P', 'soon')");
  EXPECT_EQ(f.error("list_projects"), "Invalid column type Text at index: 4, name: updated_at");
}

}  // namespace
}  // namespace wv
