#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/error.h"
#include "lib/folder.h"
#include "lib/json.h"
#include "lib/sql.h"

namespace wv {

// The writers of the export folder. Each runs on the locked command connection, only reads the
// database and throws the first failure's text; files written before it stay.

struct BlueprintRow {
  std::string id;
  std::string name;
  std::optional<std::string> bp_class;
  std::optional<std::string> ue_path;
  bool archived = false;
  bool completed = false;
  std::optional<std::string> group_id;
};

struct DesignRow {
  std::string id;
  std::string title;
  std::optional<std::string> overview;
  std::optional<std::string> notes;
};

// Every row the query gives for one id, each made into a record by `make`; the first failure,
// a row that does not read included, throws.
template <class Make>
auto collect_rows(const Db& db, std::string_view sql, const std::string& id, Make make) {
  Statement stmt = db.prepare(sql);
  stmt.bind(id);
  std::vector<std::invoke_result_t<Make&, const Statement&>> rows;
  while (stmt.step()) rows.push_back(make(std::as_const(stmt)));
  return rows;
}

// Each card's file stem (without ".md") by card id, distinct within its kind's folder.
using CardStems = std::unordered_map<std::string, std::string>;
CardStems card_file_stems(const Db& db, const std::string& project_id);
// The stem a card's file has: its own from the project's stems, or the plain one for a card of
// another project.
std::string card_stem(const CardStems& stems, std::string_view title, const std::string& id);

// The paths inside an export's root of the files the export wrote, kept in a record file in the
// root, so the next export over it removes those and no other file, and the import reads those
// and no other. Each path comes with the size and SHA-256 of its text as the import reads it
// (read_utf8), so a file changed by hand since is told from the export's own; a record of an
// older version names the paths alone.
inline constexpr std::string_view kExportRecordName = "_export_files.txt";
struct FileMark {
  std::uint64_t size = 0;
  std::string hash;
  bool operator==(const FileMark&) const = default;
};
// By record_key.
using ExportRecord = std::map<std::string, std::optional<FileMark>>;
// A path inside the root as the record names it, composed (NFC), so a name a file system wrote
// decomposed is the same file.
std::string record_key(const std::filesystem::path& inner);
// The mark of a file holding that text.
FileMark file_mark(std::string_view text);
// What a root says of the files its export wrote. An older version's export left no record; a
// record that cannot be read whole (not a regular file, not UTF-8, a line that is no JSON text,
// no final line feed) proves nothing.
struct EarlierRecord {
  enum class State { whole, none, unreadable };
  State state = State::none;
  ExportRecord files;
};
EarlierRecord read_export_record(const Folder& root);

// What an export did to keep the user's own entries, for its answer: each one that stood where
// the export writes a file of its own and the name it is kept under, both inside the root; and
// whether the earlier export's record could not be read whole, so that it removed nothing on its
// say.
struct KeptOwnFiles {
  struct MovedAside {
    std::string was;
    std::string now;
  };
  std::vector<MovedAside> moved_aside;
  bool unreadable_record = false;
};
// The sentences that tell it, one a line; empty when there is nothing to tell.
std::string kept_files_note(const KeptOwnFiles& kept);

// The files one export writes, into a folder it made or opened and holds open: a path inside it
// is relative to it. Each folder is made once and kept open, and every write goes through it, so
// a folder removed or moved meanwhile takes no file anywhere else and is never made again.
class ExportOutput {
 public:
  explicit ExportOutput(const Folder& root) : root_(root) {}

  // Writes over an earlier export in place: each file is written in `work`, a hidden folder of
  // the export's own, and moved into place whole. An entry in its way that the root's record (or,
  // without one, its look) does not prove the export's own is moved aside first, unless it holds
  // the very bytes the export writes.
  void write_in_place(const Folder& work);
  const KeptOwnFiles& kept() const { return kept_; }

  // Makes the folders of `inner` inside the root; answers `inner`.
  std::filesystem::path create_folder(const std::filesystem::path& inner);
  // Writes into a folder made before.
  void write_text(const std::filesystem::path& path, std::string_view text);
  void write_json(const std::filesystem::path& path, const json& value);
  // Throws `folder_gone` for the first folder it made that is no longer where it made it.
  void check_in_place() const;
  // A file written after the record, with its text.
  struct ToCome {
    std::string_view path;
    std::string_view text;
  };
  // Writes the record of the files written so far and of `still_to_come`.
  void write_record(std::initializer_list<ToCome> still_to_come);
  // Adds the files written to the record an earlier export left in the root; an export of an
  // older version left none, and none is made, so its files keep being told by their look. A
  // record that does not read whole is made anew: the files that look like an export's, and
  // those written.
  void add_to_record();

 private:
  const Folder& made(const std::filesystem::path& inner) const;
  // Moves the entry of that name in a folder of the root aside unless it is of that kind.
  void keep_aside_unless(const Folder& folder, const std::filesystem::path& inner,
                         const std::string& name, Folder::Kind kind);
  bool in_place(const std::filesystem::path& inner) const;
  // Makes way for the file at that path; false when the file there holds the text already
  // (maybe with other line ends) and stays as it is.
  bool clear_the_way(const std::filesystem::path& path, std::string_view text);

  const Folder& root_;
  std::map<std::filesystem::path, Folder> folders_;
  ExportRecord written_;
  std::optional<EarlierRecord> earlier_;
  const Folder* work_ = nullptr;
  KeptOwnFiles kept_;
};

// Whether a file name is one an export gave a user's entry it kept aside: "x (yours).md",
// "x (yours 2).md", ...
bool kept_aside_name(std::string_view file_name);

// "The folder <path> was removed or moved while the export was writing into it; ...".
Error folder_gone(const std::filesystem::path& path);

// Moves into a new export the entries of the earlier one that no export wrote, the user's own;
// what the earlier export wrote stays behind. One whose name the new export took goes beside it
// under a name of its own, unless it holds the very same bytes.
KeptOwnFiles carry_over_own_files(const Folder& earlier, const Folder& fresh);

// Called with each file's path inside the export before an export writes it; tests set it to
// fail a write, or to take a folder away, at a chosen point.
using ExportFileHook = std::function<void(const std::filesystem::path&)>;
void set_export_file_hook(ExportFileHook hook);

// A finished export: its root, and what it tells of the user's files it kept (empty when
// nothing).
struct ExportDone {
  std::filesystem::path root;
  std::string note;
};

// The whole project under a root chosen inside `export_dir`.
ExportDone write_project_export(const Db& db, const std::string& project_id,
                                const std::filesystem::path& export_dir, bool overwrite);

// Rewrites one function's note (its notes only) and JSON document in the plain project folder;
// answers what it tells of the user's files it kept, empty when nothing.
std::string write_function_export(const Db& db, const std::string& function_id,
                                  const std::filesystem::path& export_dir);

std::vector<BlueprintRow> write_blueprints_section(const Db& db, ExportOutput& out,
                                                   const std::string& project_id,
                                                   const CardStems& card_stems);
void write_cards_section(const Db& db, ExportOutput& out, const std::string& project_id,
                         const CardStems& card_stems);

// Where a full export puts one function: its Blueprint's folder and its own file stem.
struct FunctionPlace {
  std::string folder;
  std::string stem;
};
FunctionPlace function_place(const Db& db, const std::string& project_id,
                             const std::string& blueprint_id, const std::string& function_id);
std::vector<DesignRow> write_designs_section(const Db& db, ExportOutput& out,
                                             const std::string& project_id);
void write_dependency_map_section(const Db& db, ExportOutput& out, const std::string& project_id,
                                  std::string_view project_name,
                                  const std::vector<BlueprintRow>& blueprints);
void write_snapshot_section(const Db& db, ExportOutput& out, std::string_view project_name,
                            const std::vector<BlueprintRow>& blueprints,
                            const std::vector<DesignRow>& designs);
void write_cpp_section(const Db& db, ExportOutput& out, const std::string& project_id);

// One function's nodes with their pins, and its edges; a node or edge row that does not read
// fails the export.
json function_graph_json(const Db& db, const std::string& function_id);

// The function document, shared by the full and the automatic export.
struct FunctionFlags {
  bool is_event = false;
  bool archived = false;
  bool completed = false;
};
json function_document(const std::string& id, const std::string& name, FunctionFlags flags,
                       json graph);

// A Markdown table row: "| a | b |" and a line feed; cells go in as they are.
std::string markdown_row(std::initializer_list<std::string_view> cells);

// "Bug", "Design", "Note", "Feature", or the kind itself.
std::string_view card_kind_label(std::string_view kind);

// The share of functions with BGL, rounded half to even: "12%"; "—" when there are none.
std::string percentage_text(std::int64_t with_bgl, std::int64_t total);

}  // namespace wv
