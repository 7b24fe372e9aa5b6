#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "commands/export.h"
#include "commands/export_files.h"
#include "commands/export_lock.h"
#include "commands/not_found.h"
#include "lib/error.h"
#include "lib/files.h"
#include "lib/folder.h"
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

// A folder of the export and where it sits: the folder that holds it, and its name there.
struct Place {
  Folder parent;
  std::string name;
  fs::path path;
};

// The whole export into a folder of its own: "_project.json", which marks an export as whole
// and which the import asks for, comes last, once every other file is written and the folder is
// still where it was made.
void write_export(const Db& db, const ProjectRow& project, const Folder& parent,
                  const std::string& name, const Folder& folder, const fs::path& path) {
  // Function notes link to the cards by file name, so the names are settled first.
  const CardStems card_stems = card_file_stems(db, project.id);
  ExportOutput out(folder);
  out.create_folder("blueprints");
  const std::vector<BlueprintRow> blueprints =
      write_blueprints_section(db, out, project.id, card_stems);
  out.create_folder("cards");
  write_cards_section(db, out, project.id, card_stems);
  const std::vector<DesignRow> designs = write_designs_section(db, out, project.id);
  write_dependency_map_section(db, out, project.id, project.name, blueprints);
  write_snapshot_section(db, out, project.name, blueprints, designs);
  write_cpp_section(db, out, project.id);
  if (!folder.is_at(parent, name)) throw folder_gone(path);
  out.check_in_place();
  const std::string project_file = export_json_text(json{{"created_at", project.created_at},
                                                         {"directory", project.directory},
                                                         {"id", project.id},
                                                         {"name", project.name},
                                                         {"updated_at", project.updated_at},
                                                         {kExportMarker, kExportFormatVersion}});
  out.write_record({{"_project.json", project_file}});
  out.write_text("_project.json", project_file);
  if (!folder.is_at(parent, name)) throw folder_gone(path);
}

// Takes back a folder the export made, everything in it included, its work lock last: an export
// stopped meanwhile leaves a folder the next one knows as its own. One that was moved away is
// emptied where it went. A failure to remove it leaves the rest.
void discard(const Place& place, const Folder& folder) {
  try {
    for (const std::string& entry : folder.names()) {
      if (entry != kExportWorkLockName) folder.remove(entry);
    }
    folder.remove(kExportWorkLockName);
    if (folder.is_at(place.parent, place.name)) place.parent.remove(place.name);
  } catch (const Error&) {
  }
}

// The failure of an export into `folder`, told as the folder's going when it went.
Error failure(const Error& e, const Place& place, const Folder& folder) {
  return folder.is_at(place.parent, place.name) ? e : folder_gone(place.path);
}

// What the answer says of a link of the user's where the export's folder goes, which the export
// replaces by a folder of its own; empty when there is none.
std::string replaced_link_note(const fs::path& path) {
  std::error_code error;
  const fs::path target = fs::read_symlink(path, error);
  if (error) return "";
  return wv::format(
      "{} was a link to {}; the export made a folder of its own in its place and left {} as it "
      "was.",
      path_text(path), path_text(target), path_text(target));
}

// What the answer says of the earlier exports that stopped exports left hidden beside the root.
std::string stranded_note(const Folder& parent) {
  std::string note;
  for (const fs::path& folder : stranded_exports(parent)) {
    if (!note.empty()) note += '\n';
    note += wv::format(
        "An export that was stopped left an earlier export and files of yours in {}; they are "
        "kept there.",
        path_text(folder));
  }
  return note;
}

// The lines of an answer after the root's path, the empty ones left out.
std::string answer_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) {
    if (line.empty()) continue;
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// Without overwrite the export is written into a hidden folder beside the others, as an
// overwrite's is, and takes its name only once whole: the first free one of the name,
// "name (2)", "name (3)", ..., never reusing anything there, not even a link that leads nowhere.
// The name is taken in the same step as it is found free, so two exports never take one. A
// failed export takes its folder back; the work lock tells a killed one's to the next export.
ExportDone export_new(const Db& db, const ProjectRow& project, const fs::path& export_dir,
                      const std::string& name) {
  const Folder parent = Folder::open(export_dir);
  clear_killed_exports(parent, name);
  const std::string stranded = stranded_note(parent);
  const std::string work_name = new_partial_file_name();
  const Place work{parent.copy(), work_name, export_dir / work_name};
  const Folder fresh = parent.make_folder(work_name);
  std::optional<ExportLock> work_lock, lock;
  std::string taken = name;
  try {
    work_lock.emplace(fresh, work.path, kExportWorkLockName);
    lock.emplace(fresh, work.path);
    write_export(db, project, parent, work_name, fresh, work.path);
    // An empty name is the export folder itself, which is there already.
    for (int n = 2; taken.empty() || !parent.move_if_free(work_name, parent, taken); ++n) {
      taken = fit_file_name(name, wv::format(" ({})", n));
    }
  } catch (const Error& e) {
    const Error told = failure(e, work, fresh);
    lock.reset();
    discard(work, fresh);
    throw told;
  }
  return {export_dir / taken, stranded};
}

// Where the overwrite's root sits. An empty name makes the export folder itself the root.
Place root_place(const fs::path& export_dir, const std::string& name) {
  if (!name.empty()) return {Folder::open(export_dir), name, export_dir / name};
  const fs::path dir = export_dir.lexically_normal();
  const fs::path folder = dir.has_filename() ? dir : dir.parent_path();
  if (!folder.has_filename()) throw Error(os_error_text(EBUSY));
  return {Folder::open(folder.parent_path()), folder.filename().native(), export_dir / name};
}

// The earlier export's folder, held for the whole export, with the work lock of one the export
// made.
struct HeldRoot {
  std::optional<Folder> folder;
  std::optional<ExportLock> lock;
  std::optional<ExportLock> made;
};

// Holds the earlier export's folder. When there is none, one is made hidden, with a work lock,
// and takes the place in one step: an export stopped meanwhile leaves nothing that shows, or a
// folder the next export knows as a killed one's. A link in the place goes, what it leads to left
// as it is; a file there stays and ends the export.
void hold_root(const Place& place, HeldRoot& held) {
  for (;;) {
    const std::optional<Folder::Kind> kind = place.parent.kind(place.name);
    if (kind == Folder::Kind::file) throw Error(os_error_text(EEXIST));
    if (kind == Folder::Kind::folder) {
      held.folder = place.parent.folder(place.name);
      if (!held.folder) continue;
      try {
        held.lock.emplace(*held.folder, place.path);
      } catch (const Error&) {
        // Another export may have removed the folder meanwhile, lock and all.
        if (held.folder->is_at(place.parent, place.name)) throw;
        continue;
      }
      // Another export may have put its own folder in the place meanwhile.
      if (held.folder->is_at(place.parent, place.name)) return;
      held.lock.reset();
      continue;
    }
    if (place.parent.has(place.name)) {
      if (!fs::is_symlink(fs::symlink_status(place.path))) {
        // Another export may have put its folder in the place since the look above, or taken it
        // away: the next look tells.
        if (place.parent.kind(place.name) || !place.parent.has(place.name)) continue;
        throw Error(os_error_text(EEXIST));
      }
      place.parent.remove(place.name);
    }
    const std::string hidden = new_partial_file_name();
    held.folder = place.parent.make_folder(hidden);
    held.made.emplace(*held.folder, place.path, kExportWorkLockName);
    held.lock.emplace(*held.folder, place.path);
    if (place.parent.move_if_free(hidden, place.parent, place.name)) return;
    held.lock.reset();
    held.made.reset();
    place.parent.remove(hidden);
  }
}

// With overwrite the new export is written into a folder beside the earlier one and exchanged
// with it only once it is whole, so a failed export leaves the earlier one as it was. The
// user's own files in the earlier folder are then moved into the new one.
ExportDone export_over(const Db& db, const ProjectRow& project, const fs::path& export_dir,
                       const std::string& name) {
  const Place place = root_place(export_dir, name);
  clear_killed_exports(place.parent, place.name);
  const std::string stranded = stranded_note(place.parent);
  const std::string link = replaced_link_note(place.path);
  HeldRoot held;
  hold_root(place, held);
  const Folder& earlier = *held.folder;
  const bool made = held.made.has_value();
  const std::string beside_name = new_partial_file_name();
  const Place beside{place.parent.copy(), beside_name, place.parent.path() / beside_name};
  const Folder fresh = place.parent.make_folder(beside.name);
  // The work lock tells a folder that is being written from one a killed export left; the
  // root's lock keeps other exports out once it is exchanged into the place.
  std::optional<ExportLock> work_lock, lock;
  bool exchanged = false;
  try {
    work_lock.emplace(fresh, place.path, kExportWorkLockName);
    lock.emplace(fresh, place.path);
    write_export(db, project, place.parent, beside.name, fresh, beside.path);
    // An earlier folder removed meanwhile leaves the place free.
    exchanged = earlier.is_at(place.parent, place.name);
    if (exchanged) {
      place.parent.exchange(beside.name, place.name);
    } else {
      place.parent.rename(beside.name, place.name);
    }
  } catch (const Error& e) {
    const Error told = failure(e, beside, fresh);
    lock.reset();
    discard(beside, fresh);
    held.lock.reset();
    if (made) discard(place, earlier);
    throw told;
  }
  if (!exchanged) return {place.path, answer_lines({link, stranded})};
  // The earlier folder now has the name the new one was written under.
  KeptOwnFiles kept;
  try {
    kept = carry_over_own_files(earlier, fresh);
  } catch (const Error& e) {
    throw Error(wv::format(
        "The export is complete, but files of your own in the earlier export could not be moved "
        "into it; they are still in {}: {}",
        path_text(beside.path), e.message));
  }
  // With the user's files out, a work lock makes the earlier folder one the next export removes,
  // should this one be stopped while it removes it.
  std::optional<ExportLock> removing;
  try {
    if (!made) removing.emplace(earlier, beside.path, kExportWorkLockName);
  } catch (const Error&) {
  }
  held.lock.reset();
  discard(beside, earlier);
  return {place.path, answer_lines({link, stranded, kept_files_note(kept)})};
}

}  // namespace

ExportDone write_project_export(const Db& db, const std::string& project_id,
                                const fs::path& export_dir, bool overwrite) {
  const ProjectRow project = read_project(db, project_id);
  const std::string name = plain_root_name(sanitize_file_name(project.name));
  create_folder_inside(export_dir, "");
  return overwrite ? export_over(db, project, export_dir, name)
                   : export_new(db, project, export_dir, name);
}

std::string write_function_export(const Db& db, const std::string& function_id,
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
  const std::string root_name = plain_root_name(sanitize_file_name(project));
  const std::string link = replaced_link_note(export_dir / root_name);
  const fs::path root_path = create_folder_inside(export_dir, root_name);
  const Folder root = Folder::open(root_path);
  const Folder parent = Folder::open(export_dir);
  clear_killed_exports(parent, root_path.filename().native());
  const std::string stranded = stranded_note(parent);
  const ExportLock lock(root, root_path);
  // Each file is written whole in a work folder of its own first, which a killed export leaves
  // for the next one to remove.
  const std::string work_name = new_partial_file_name();
  const Place work{root.copy(), work_name, root_path / work_name};
  const Folder work_folder = root.make_folder(work_name);
  const ExportLock work_lock(work_folder, work.path, kExportWorkLockName);
  try {
    ExportOutput out(root);
    out.write_in_place(work_folder);
    const fs::path folder = out.create_folder(fs::path("blueprints") / place.folder);
    out.write_text(folder / (place.stem + ".md"), notes.value_or(""));
    out.write_json(
        folder / (place.stem + ".json"),
        function_document(function_id, name, flags, function_graph_json(db, function_id)));
    out.add_to_record();
    discard(work, work_folder);
    return answer_lines({link, stranded, kept_files_note(out.kept())});
  } catch (const Error&) {
    discard(work, work_folder);
    throw;
  }
}

}  // namespace wv
