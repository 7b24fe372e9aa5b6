#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/export.h"

namespace wv {

// What the import of a folder with the export's list tells of the files of the folder it did not
// read: listed files that are missing, the files left out with them, files in the export's shape
// that the list does not name (a teammate's card, a copied function) and "(yours)" copies. So no
// file is left out without a word. A folder without a list is read whole and tells nothing.
class ImportReport {
 public:
  explicit ImportReport(const std::optional<ExportRecord>& listed);

  // Whether the import reads the file found at that path inside the folder: every file without a
  // list; with one, a file the list names, its name composed or decomposed alike. One the list
  // does not name is told.
  bool reads(const std::filesystem::path& inner);
  // Whether the list names the file at that path; false without a list.
  bool lists(const std::filesystem::path& inner) const;
  // A file found in the folder that is not read because `cause`, the file it goes with, is not
  // (missing, or not named by the list).
  void left_out(const std::filesystem::path& inner, const std::filesystem::path& cause);
  // A listed file that is there but could not be read as text, and what was taken instead.
  void unreadable(const std::filesystem::path& inner, std::string_view taken_as);

  // The answer's lines after the new project's id; empty when nothing was left out.
  std::string note() const;

 private:
  bool has_list_ = false;
  // Paths as the list names them, composed (NFC).
  std::set<std::string> listed_;
  std::set<std::string> found_;
  std::set<std::string> unlisted_;
  std::size_t yours_ = 0;
  std::map<std::string, std::vector<std::string>> left_out_;
  std::vector<std::string> unreadable_;
};

}  // namespace wv
