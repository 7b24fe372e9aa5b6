/*
 * Records, during an import that has an export's list, what became of each file the import met,
 * and turns that into the note shown after the import. The constructor keeps the listed paths. As
 * the import meets each file it calls reads, left_out or unreadable, which fill found_, unlisted_,
 * yours_, left_out_ and unreadable_. note() is called last and names as missing every expected
 * listed path that was never marked found. Without a list every method records nothing, so note()
 * returns an empty string.
 */
#include "commands/import_report.h"

#include <algorithm>
#include <vector>

#include "commands/import.h"
#include "lib/format.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// Whether the import reads a file at that place of an export, told by the path alone: the
// documents, notes and cards; not the reports, summaries and design and class notes.
bool read_by_import(const std::string& path) {
  // Splits the path by components, so "blueprints/Hero/Move.json" gives three parts and depth is
  // checked by count.
  std::vector<std::string> parts;
  for (const fs::path& part : fs::path(path)) parts.push_back(part.native());
  if (parts.empty()) return false;
  const std::string& name = parts.back();
  // Blueprint files count only exactly two levels below "blueprints", and the "_blueprint.md"
  // there is not read.
  if (parts[0] == "blueprints") {
    return parts.size() == 3 && (has_extension(name, "json") || has_extension(name, "md")) &&
           name != "_blueprint.md";
  }
  // "cards/x.md" (2 parts) and "cards/sub/x.md" (3 parts) pass; anything deeper does not.
  if (parts[0] == "cards") return parts.size() <= 3 && has_extension(name, "md");
  if (parts[0] == "designs" || parts[0] == "cpp") {
    return parts.size() == 2 && has_extension(name, "json");
  }
  return false;
}

std::string joined(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    if (!text.empty()) text += ", ";
    text += path;
  }
  return text;
}

}  // namespace

// Only the listed paths are kept; the mark of each entry is not used here.
ImportReport::ImportReport(const std::optional<ExportRecord>& listed) : has_list_(listed) {
  if (!listed) return;
  for (const auto& [path, mark] : *listed) listed_.insert(path);
}

bool ImportReport::lists(const fs::path& inner) const {
  return listed_.contains(record_key(inner));
}

bool ImportReport::reads(const fs::path& inner) {
  if (!has_list_) return true;
  const std::string path = record_key(inner);
  // A listed file is read and marked found, so note() will not call it missing.
  if (listed_.contains(path)) {
    found_.insert(path);
    return true;
  }
  // An unlisted "(yours)" copy is only counted; any other unlisted file is named in the note.
  if (kept_aside_name(inner.filename().native())) {
    ++yours_;
  } else {
    unlisted_.insert(path);
  }
  return false;
}

void ImportReport::left_out(const fs::path& inner, const fs::path& cause) {
  if (!has_list_) return;
  const std::string path = record_key(inner);
  // A listed file left out still counts as found, since it is there, and is named under its cause.
  if (listed_.contains(path)) {
    found_.insert(path);
  } else if (kept_aside_name(inner.filename().native())) {
    ++yours_;
    // An unlisted "(yours)" copy is counted, not filed under its cause.
    return;
  }
  left_out_[record_key(cause)].push_back(path);
}

void ImportReport::unreadable(const fs::path& inner, std::string_view taken_as) {
  if (has_list_) unreadable_.push_back(wv::format("{} ({})", record_key(inner), taken_as));
}

std::string ImportReport::note() const {
  std::vector<std::string> lines;
  // Adds the files left out with a path, sorted: cause "a.json" with ["x", "b"] gives "a.json, and
  // with it b, x".
  const auto with_it = [&](const std::string& path) {
    const auto left = left_out_.find(path);
    if (left == left_out_.end()) return path;
    std::vector<std::string> others = left->second;
    std::sort(others.begin(), others.end());
    return wv::format("{}, and with it {}", path, joined(others));
  };
  // A listed file the import would read that was not found, or a file others go with that is not
  // there at all.
  std::set<std::string> missing;
  for (const std::string& path : listed_) {
    // Listed reports and summaries the import never reads are not expected, so they are never
    // missing.
    if (!found_.contains(path) && read_by_import(path)) missing.insert(path);
  }
  for (const auto& [cause, others] : left_out_) {
    // An unlisted cause is left out here because it gets its own "Not in" line with the same "and
    // with it" tail.
    if (!found_.contains(cause) && !unlisted_.contains(cause)) missing.insert(cause);
  }
  for (const std::string& path : missing) {
    lines.push_back(wv::format("Missing, so not imported: {}", with_it(path)));
  }
  for (const std::string& path : unlisted_) {
    lines.push_back(wv::format("Not in {}, so not imported: {}", kExportRecordName, with_it(path)));
  }
  if (yours_ > 0) {
    lines.push_back(wv::format("Not imported: {} {} that an export kept aside as \"(yours)\"",
                               yours_, yours_ == 1 ? "copy" : "copies"));
  }
  for (const std::string& file : unreadable_) {
    lines.push_back(wv::format("Not UTF-8 text, so read as nothing: {}", file));
  }
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace wv
