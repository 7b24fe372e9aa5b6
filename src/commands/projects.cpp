/*
 * Five synchronous commands read and write the projects table, and project_commands hands them to
 * the dispatcher. Each one reads its arguments from the Call and opens the database the Call
 * gives. It then answers either project records built by project_record or null. kProjectColumns
 * fixes the column order that project_record reads by index, so listing and fetching share one
 * record shape.
 */
#include <array>

#include "commands/dispatcher.h"
#include "commands/not_found.h"
#include "lib/ids.h"

namespace wv {
namespace {

// The input of create_project; fields() pairs each JSON key with its member so the argument can be
// read by key.
struct CreateProjectInput {
  std::string name;
  std::string directory;

  static constexpr std::string_view kName = "CreateProjectInput";
  static constexpr auto fields() {
    return std::tuple{field("name", &CreateProjectInput::name),
                      field("directory", &CreateProjectInput::directory)};
  }
};

// project_record reads these five columns by index, so a caller appends only a WHERE or ORDER BY
// clause.
constexpr const char* kProjectColumns =
    "SELECT id, name, directory, created_at, updated_at FROM projects";

ojson project_record(const Statement& row) {
  return ojson{{"id", row.text(0)},
               {"name", row.text(1)},
               {"directory", row.text(2)},
               {"created_at", row.integer(3)},
               {"updated_at", row.integer(4)}};
}

ojson list_projects(const Call& call) {
  const auto db = call.db();
  // Most recently changed first, so a rename, which sets updated_at, moves a project to the top.
  Statement stmt = db->prepare(std::string(kProjectColumns) + " ORDER BY updated_at DESC");
  ojson list = ojson::array();
  while (stmt.step()) list.push_back(project_record(stmt));
  return list;
}

ojson get_project(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  require_item(*db, kProjectItem, id);
  return project_record(db->one(std::string(kProjectColumns) + " WHERE id = ?1", id));
}

ojson create_project(const Call& call) {
  const auto input = call.arg<CreateProjectInput>("input");
  const auto db = call.db();
  const std::string id = new_uuid();
  const std::int64_t now = now_seconds();
  // ?4 binds now to both timestamps, so a new project's created_at equals its updated_at. The
  // answer is built from the inputs, not read back.
  db->run(
      "INSERT INTO projects (id, name, directory, created_at, updated_at) VALUES (?1, ?2, ?3, "
      "?4, ?4)",
      id, input.name, input.directory, now);
  return ojson{{"id", id},
               {"name", input.name},
               {"directory", input.directory},
               {"created_at", now},
               {"updated_at", now}};
}

ojson rename_project(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto name = call.arg<std::string>("name");
  const auto db = call.db();
  require_item(*db, kProjectItem, id);
  const std::int64_t now = now_seconds();
  // The name is the directory too: it stays the project's unique key.
  db->run("UPDATE projects SET name = ?1, directory = ?1, updated_at = ?2 WHERE id = ?3", name, now,
          id);
  return nullptr;
}

ojson delete_project(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  // There is no require_item here: an unknown id deletes no row and still answers null.
  db->run("DELETE FROM projects WHERE id = ?1", id);
  return nullptr;
}

constexpr std::array kProjectCommands = {
    Command{"list_projects", Run::sync, list_projects},
    Command{"get_project", Run::sync, get_project},
    Command{"create_project", Run::sync, create_project},
    Command{"rename_project", Run::sync, rename_project},
    Command{"delete_project", Run::sync, delete_project},
};

}  // namespace

std::span<const Command> project_commands() { return kProjectCommands; }

}  // namespace wv
