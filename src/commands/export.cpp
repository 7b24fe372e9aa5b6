/*
 * Three thin commands for exporting and importing. Each reads its arguments, takes the database
 * connection and hands the work to the writers or the importer, then shapes their result into the
 * answer.
 */
#include "commands/export.h"

#include <array>

#include "commands/dispatcher.h"
#include "commands/export_files.h"
#include "commands/import.h"
#include "lib/absolute_path.h"

namespace wv {
namespace {

ojson export_project(const Call& call) {
  const auto project_id = call.arg<std::string>("projectId");
  const auto export_dir = call.arg<AbsolutePath>("exportDir");
  const auto overwrite = call.arg<std::optional<bool>>("overwrite");
  const auto db = call.db();
  const ExportDone done =
      write_project_export(*db, project_id, export_dir.path(), overwrite.value_or(false));
  // What the export tells of the user's files follows the root's path, a line each.
  if (done.note.empty()) return path_text(done.root);
  // A non-empty note follows the root's path after a line feed, as "<root>\n<note>".
  return path_text(done.root) + "\n" + done.note;
}

ojson import_project(const Call& call) {
  const auto import_dir = call.arg<AbsolutePath>("importDir");
  const auto db = call.db();
  return import_project_folder(*db, import_dir.path());
}

ojson auto_export_function(const Call& call) {
  const auto function_id = call.arg<std::string>("functionId");
  const auto export_dir = call.arg<AbsolutePath>("exportDir");
  const auto db = call.db();
  const std::string note = write_function_export(*db, function_id, export_dir.path());
  // An export with nothing to tell answers null, not an empty string.
  if (note.empty()) return nullptr;
  return note;
}

constexpr std::array kExportCommands = {
    Command{"export_project", Run::sync, export_project},
    Command{"import_project", Run::sync, import_project},
    Command{"auto_export_function", Run::sync, auto_export_function},
};

}  // namespace

std::span<const Command> export_commands() { return kExportCommands; }

}  // namespace wv
