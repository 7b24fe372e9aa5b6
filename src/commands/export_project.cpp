#include <filesystem>

#include "commands/export.h"
#include "commands/export_files.h"
#include "commands/export_lock.h"
#include "commands/not_found.h"
#include "lib/format.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

struct ProjectRow {
  std::string id;
  std::string name;
  std::optional<std::string> directory;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

ProjectRow read_project(const Db& db, const std::string& project_id) {
  try {
    const Statement row =
        db.one("SELECT id, name, directory, created_at, updated_at FROM projects WHERE id = ?1",
               project_id);
    return {row.text(0), row.text(1), row.optional_text(2), row.integer(3), row.integer(4)};
  } catch (const Error& e) {
    throw not_found("Project", e.message);
  }
}

// The root's name inside the export folder, cut to a name the file system takes: the project's
// own folder, the one an overwrite and the automatic export write into.
std::string plain_root_name(const std::string& name) { return fit_file_name(name, ""); }

// Makes the root inside the export folder. Without overwrite nothing already there is reused,
// not even a link that leads nowhere: the name, then "name (2)", "name (3)", ... The folder is
// made in the same step as the name is found free, so two exports never pick one new folder.
fs::path make_root(const fs::path& export_dir, const std::string& name, bool overwrite) {
  if (overwrite) return create_folder_inside(export_dir, plain_root_name(name));
  create_folder_inside(export_dir, "");
  std::string root = plain_root_name(name);
  // An empty name is the export folder itself, which is there already.
  for (int n = 2; root.empty() || !create_new_folder(export_dir / root); ++n) {
    root = fit_file_name(name, wv::format(" ({})", n));
  }
  return export_dir / root;
}

}  // namespace

fs::path write_project_export(const Db& db, const std::string& project_id,
                              const fs::path& export_dir, bool overwrite) {
  const ProjectRow project = read_project(db, project_id);
  const fs::path root = make_root(export_dir, sanitize_file_name(project.name), overwrite);
  const ExportLock lock(root);
  // The project file marks a finished export, and the import asks for it: an earlier export's
  // goes before anything is rewritten and this one's comes last, so a folder whose export was
  // cut short is never taken for a whole project.
  const fs::path project_file = root / "_project.json";
  remove_file(project_file);

  // Function notes link to the cards by file name, so the names are settled first.
  const CardStems card_stems = card_file_stems(db, project.id);
  ExportOutput out(root);
  out.create_folder("blueprints");
  const std::vector<BlueprintRow> blueprints =
      write_blueprints_section(db, out, project.id, card_stems);
  out.create_folder("cards");
  write_cards_section(db, out, project.id, card_stems);
  const std::vector<DesignRow> designs = write_designs_section(db, out, project.id);
  write_dependency_map_section(db, out, project.id, project.name, blueprints);
  write_snapshot_section(db, out, project.name, blueprints, designs);
  write_cpp_section(db, out, project.id);
  out.remove_earlier_files();
  write_json_file(project_file, json{{"created_at", project.created_at},
                                     {"directory", project.directory},
                                     {"id", project.id},
                                     {"name", project.name},
                                     {"updated_at", project.updated_at},
                                     {kExportMarker, kExportFormatVersion}});
  return root;
}

void write_function_export(const Db& db, const std::string& function_id,
                           const fs::path& export_dir) {
  std::string name, blueprint_id, project_id, project;
  FunctionFlags flags;
  std::optional<std::string> notes;
  try {
    const Statement row = db.one(
        "SELECT f.name, f.is_event, f.archived, f.completed, f.notes,\n"
        "                    b.id, p.id, p.name\n"
        "             FROM functions f\n"
        "             JOIN blueprints b ON b.id = f.blueprint_id\n"
        "             JOIN projects p   ON p.id = b.project_id\n"
        "             WHERE f.id = ?1",
        function_id);
    name = row.text(0);
    flags = {row.flag(1), row.flag(2), row.flag(3)};
    notes = row.optional_text(4);
    blueprint_id = row.text(5);
    project_id = row.text(6);
    project = row.text(7);
  } catch (const Error& e) {
    throw not_found("Function", e.message);
  }

  // Always the plain project folder: the numbered folders of a full export are not followed.
  // Inside it the Blueprint's folder and the files are named as a full export names them.
  const FunctionPlace place = function_place(db, project_id, blueprint_id, function_id);
  const fs::path root =
      create_folder_inside(export_dir, plain_root_name(sanitize_file_name(project)));
  const ExportLock lock(root);
  const fs::path folder = create_folder_inside(root, fs::path("blueprints") / place.folder);
  write_text_file(folder / (place.stem + ".md"), notes.value_or(""));
  write_json_file(
      folder / (place.stem + ".json"),
      function_document(function_id, name, flags, function_graph_json(db, function_id)));
}

}  // namespace wv
