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
  return path_text(
      write_project_export(*db, project_id, export_dir.path(), overwrite.value_or(false)));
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
  write_function_export(*db, function_id, export_dir.path());
  return nullptr;
}

constexpr std::array kCommands = {
    Command{"export_project", Run::sync, export_project},
    Command{"import_project", Run::sync, import_project},
    Command{"auto_export_function", Run::sync, auto_export_function},
};

}  // namespace

std::span<const Command> export_commands() { return kCommands; }

}  // namespace wv
