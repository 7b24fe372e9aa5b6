#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/export.h"
#include "commands/export_files.h"
#include "commands/export_lock.h"
#include "commands/import.h"
#include "commands/text_bases.h"
#include "lib/error.h"
#include "lib/files.h"
#include "lib/folder.h"
#include "lib/format.h"
#include "lib/unicode.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

ExportFileHook& file_hook() {
  static ExportFileHook hook;
  return hook;
}

constexpr std::string_view kYoursMark = " (yours)";

// The stem without a " (<word>N)" at its end, the word "" or "yours " and N a number.
std::string without_numbered(const std::string& stem, std::string_view word) {
  if (!stem.ends_with(')')) return stem;
  const std::size_t open = stem.rfind(" (");
  if (open == std::string::npos) return stem;
  std::string_view inside = std::string_view(stem).substr(open + 2, stem.size() - open - 3);
  if (!inside.starts_with(word)) return stem;
  inside.remove_prefix(word.size());
  if (inside.empty() || inside.find_first_not_of("0123456789") != std::string_view::npos) {
    return stem;
  }
  return stem.substr(0, open);
}

// A file's stem without the " (N)" the export puts after a name that another item has too.
std::string without_number(const std::string& file_name) {
  return without_numbered(fs::path(file_name).stem().native(), "");
}

// Whether the file has the name the export gives an item of that stored name: the cleaned-up
// name, cut when the file name would be too long, maybe followed by " (N)".
bool named_for_item(const std::string& file_name, std::string_view stored_name) {
  const std::string base = without_number(file_name);
  const std::string full = sanitize_file_name(stored_name);
  if (base == full) return true;
  // A cut name leaves no room for a whole character more.
  const std::size_t longest = kMaxFileNameBytes - kPairExtensionBytes;
  return full.starts_with(base) && fs::path(file_name).stem().native().size() + 4 > longest;
}

// The document, when it carries the export's marker; none for one that does not read.
std::optional<json> marked_document(const Folder& folder, const std::string& name) {
  try {
    std::optional<json> doc = read_json(folder, name);
    if (doc && text_member(*doc, kExportMarker)) return doc;
  } catch (const Error&) {
  }
  return std::nullopt;
}

// A document an export wrote carries the marker and is named after its item (a Blueprint's
// document is "_blueprint"); one that does not read is nobody's export.
bool is_export_document(const Folder& folder, const std::string& name) {
  try {
    const std::optional<json> doc = marked_document(folder, name);
    if (!doc) return false;
    if (fs::path(name).stem() == "_blueprint") return true;
    for (const char* key : {"name", "title"}) {
      const std::optional<std::string> item = text_member(*doc, key);
      if (item && named_for_item(name, *item)) return true;
    }
    return false;
  } catch (const Error&) {
    return false;
  }
}

// The record's text: a line for each file, a JSON list of its path, size and hash, so any name
// fits; a file an older version's record named without them is named alone, a JSON text.
std::string record_text(const ExportRecord& files) {
  std::string text;
  for (const auto& [file, mark] : files) {
    text +=
        mark ? to_json_text(json::array({file, mark->size, mark->hash})) : to_json_text(json(file));
    text += '\n';
  }
  return text;
}

// A record line's file; none for a line that is neither a path nor a path with its size and hash.
std::optional<std::pair<std::string, std::optional<FileMark>>> record_entry(const json& line) {
  if (line.is_string()) return std::pair{line.get<std::string>(), std::optional<FileMark>()};
  if (!line.is_array() || line.size() != 3 || !line[0].is_string() ||
      !line[1].is_number_unsigned() || !line[2].is_string()) {
    return std::nullopt;
  }
  return std::pair{
      line[0].get<std::string>(),
      std::optional<FileMark>(FileMark{line[1].get<std::uint64_t>(), line[2].get<std::string>()})};
}

// Whether a card's file name is one the export gives the card of that id: the stem ends in the
// start of the id, maybe followed by " (N)".
bool named_for_card(const std::string& name, const std::string& id) {
  return without_number(name).ends_with(card_wanted_name("", id).kept);
}

// A card file an export wrote names the card's id and kind in its front matter, and is named
// after the card.
bool is_export_card(const Folder& folder, const std::string& name) {
  try {
    const std::optional<std::string> text = read_utf8(folder, name);
    if (!text) return false;
    const CardText card = split_front_matter(*text);
    const auto id = card.keys.find("id");
    return id != card.keys.end() && card.keys.contains("kind") && named_for_card(name, id->second);
  } catch (const Error&) {
    return false;
  }
}

// The folders an export writes, each with its rule for which of its files are the export's, and
// a folder of the user's own inside one, where none is.
enum class Level { root, reports, documents, blueprints, cards, own };

// The files of the earlier export's root that are the export's whatever it recorded: the locks
// of an export that was killed, and the record when it reads whole.
bool is_export_root_file(const std::string& name, const EarlierRecord& record) {
  if (name == kExportRecordName) return record.state == EarlierRecord::State::whole;
  return name == kExportLockName || name == kExportWorkLockName;
}

// Whether a file of an earlier export's folder that holds no record, an older version's, is one
// an export wrote, told by its name and content.
bool looks_written_by_export(const Folder& folder, const std::string& name, Level level) {
  switch (level) {
    case Level::root:
      return name == "_project.json" && marked_document(folder, name).has_value();
    case Level::own:
      return false;
    case Level::reports:
      return name == "_dependency_map.md" || name == "_snapshot.md";
    case Level::documents: {
      // Each document goes with its Markdown sibling, as the export writes them in pairs.
      if (has_extension(name, "json")) return is_export_document(folder, name);
      if (!has_extension(name, "md")) return false;
      const std::string document = fs::path(name).replace_extension("json").native();
      return folder.kind(document) == Folder::Kind::file && is_export_document(folder, document);
    }
    case Level::cards:
      return has_extension(name, "md") && is_export_card(folder, name);
    case Level::blueprints:
      return false;
  }
  return false;
}

// The level of a folder inside a folder of the export; none for a folder of the user's own.
std::optional<Level> inner_level(Level level, const std::string& name) {
  switch (level) {
    case Level::root:
      if (name == "blueprints") return Level::blueprints;
      if (name == "cards") return Level::cards;
      if (name == "designs" || name == "cpp") return Level::documents;
      if (name == "dependency_map" || name == "snapshot") return Level::reports;
      return std::nullopt;
    case Level::blueprints:
      return Level::documents;
    case Level::cards:
      return Level::cards;
    default:
      return std::nullopt;
  }
}

// A folder of the new export, made only once something is carried into it.
class FreshFolder {
 public:
  explicit FreshFolder(const Folder& folder) : made_(folder.copy()) {}
  FreshFolder(FreshFolder& parent, std::string name) : parent_(&parent), name_(std::move(name)) {}

  // The folder, when the new export has it already.
  const Folder* existing() {
    if (!made_ && parent_) {
      if (const Folder* parent = parent_->existing()) made_ = parent->folder(name_);
    }
    return made_ ? &*made_ : nullptr;
  }
  bool has(const std::string& name) {
    const Folder* folder = existing();
    return folder && folder->has(name);
  }
  // Whether the new export has an entry of that name that is not a folder.
  bool has_other_than_folder(const std::string& name) {
    return has(name) && existing()->kind(name) != Folder::Kind::folder;
  }
  const Folder& get() {
    if (!existing()) made_ = parent_->get().make_folder(name_);
    return *made_;
  }

 private:
  FreshFolder* parent_ = nullptr;
  std::string name_;
  std::optional<Folder> made_;
};

// The level of a folder inside the root.
Level level_of(const fs::path& inner) {
  Level level = Level::root;
  for (const fs::path& name : inner) {
    if (name.empty()) continue;
    level = inner_level(level, name.native()).value_or(Level::own);
  }
  return level;
}

// A folder of the earlier export: where it is inside the root, and what the root's record says.
struct EarlierFolder {
  const Folder& folder;
  fs::path path;
  Level level;
  const EarlierRecord& record;
};

// The bytes of a regular file; none for any other entry or a file that does not read. A file
// that holds the very bytes the export writes in its place loses nothing when it goes.
std::optional<std::string> file_bytes(const Folder& folder, const std::string& name) {
  try {
    return folder.read(name);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Whether a regular file of the earlier export, holding `bytes` (none when it does not read), is
// one an export wrote: the record says which and what it held, so a file changed by hand since is
// the user's; an older version's export without a record is told by the look of its files, and a
// record that does not read whole proves nothing.
bool written_by_export(const EarlierFolder& earlier, const std::string& name,
                       const std::optional<std::string>& bytes) {
  if (earlier.level == Level::root && is_export_root_file(name, earlier.record)) return true;
  switch (earlier.record.state) {
    case EarlierRecord::State::whole: {
      const auto file = earlier.record.files.find(record_key(earlier.path / name));
      if (file == earlier.record.files.end()) return false;
      return !file->second || (bytes && file_mark(*bytes) == *file->second);
    }
    case EarlierRecord::State::none:
      return looks_written_by_export(earlier.folder, name, earlier.level);
    case EarlierRecord::State::unreadable:
      return false;
  }
  return false;
}

// Moves the user's entry into `to` under a name that says whose it is, "x (yours).md", or
// "x (yours 2).md", ... when that is taken too; answers the name.
std::string move_aside(const Folder& from, const std::string& name, const Folder& to) {
  const fs::path path(name);
  const std::string stem = path.stem().native();
  const std::string extension = path.extension().native();
  for (int n = 1;; ++n) {
    const std::string mark = n == 1 ? std::string(kYoursMark) : wv::format(" (yours {})", n);
    const std::string aside = fit_file_name(stem, mark + extension);
    if (from.move_if_free(name, to, aside)) return aside;
  }
}

// Adds to `files` the files of the folder, and of the export's folders inside it, that look like
// ones an export wrote.
void add_by_look(const Folder& folder, const fs::path& path, Level level, ExportRecord& files) {
  for (const Folder::Entry& entry : folder.entries()) {
    if (entry.kind == Folder::Kind::file) {
      if (looks_written_by_export(folder, entry.name, level)) {
        const std::optional<std::string> bytes = file_bytes(folder, entry.name);
        if (bytes) files.insert_or_assign(record_key(path / entry.name), file_mark(*bytes));
      }
    } else if (const std::optional<Level> inner = inner_level(level, entry.name)) {
      if (const std::optional<Folder> sub = folder.folder(entry.name)) {
        add_by_look(*sub, path / entry.name, *inner, files);
      }
    }
  }
}

// The mark of the text the new export wrote at that path inside the root: its record's, or the
// record's own; none where it wrote nothing, or only its locks.
std::optional<FileMark> written_mark(const ExportRecord& written, FreshFolder& fresh,
                                     const fs::path& path) {
  if (path == kExportRecordName) {
    const std::optional<std::string> bytes = file_bytes(*fresh.existing(), path.native());
    return bytes ? std::optional(file_mark(*bytes)) : std::nullopt;
  }
  const auto file = written.find(record_key(path));
  return file == written.end() ? std::nullopt : file->second;
}

void carry(const EarlierFolder& earlier, FreshFolder& fresh, const ExportRecord& written,
           KeptOwnFiles& kept) {
  // Whose each file is, is settled before any moves: the look of a note rests on the document
  // beside it.
  std::vector<std::string> same_text, theirs;
  for (const std::string& name : earlier.folder.names()) {
    const std::optional<Folder::Kind> kind = earlier.folder.kind(name);
    // A folder where the new export writes a file is the user's, kept aside as a whole.
    const std::optional<Level> inner =
        kind == Folder::Kind::folder && !fresh.has_other_than_folder(name)
            ? inner_level(earlier.level, name)
            : std::nullopt;
    if (inner) {
      const std::optional<Folder> from = earlier.folder.folder(name);
      if (!from) continue;
      FreshFolder to(fresh, name);
      carry({*from, earlier.path / name, *inner, earlier.record}, to, written, kept);
      continue;
    }
    if (kind == Folder::Kind::file) {
      const std::optional<std::string> bytes = file_bytes(earlier.folder, name);
      if (bytes && fresh.has(name) &&
          written_mark(written, fresh, earlier.path / name) == file_mark(*bytes)) {
        same_text.push_back(name);
        continue;
      }
      if (written_by_export(earlier, name, bytes)) continue;
    }
    theirs.push_back(name);
  }
  // A file holding the text the new export wrote there keeps its own bytes, line ends and all,
  // so a checkout that wrote CRLF sees no change.
  for (const std::string& name : same_text) {
    earlier.folder.move_over(name, *fresh.existing(), name);
  }
  for (const std::string& name : theirs) {
    if (!fresh.has(name)) {
      earlier.folder.move(name, fresh.get());
      continue;
    }
    // The new export wrote an entry of this name.
    const std::string aside = move_aside(earlier.folder, name, fresh.get());
    kept.moved_aside.push_back(
        {(earlier.path / name).generic_string(), (earlier.path / aside).generic_string()});
  }
}

}  // namespace

fs::path ExportOutput::create_folder(const fs::path& inner) {
  refuse_nul(inner.native());
  fs::path made_path;
  for (const fs::path& name : inner) {
    if (name.empty()) continue;
    const fs::path next = made_path / name;
    if (!folders_.contains(next)) {
      const Folder& parent = made(made_path);
      if (work_) keep_aside_unless(parent, made_path, name.native(), Folder::Kind::folder);
      folders_.emplace(next, parent.make_folder(name.native()));
    }
    made_path = next;
  }
  return inner;
}

void ExportOutput::keep_aside_unless(const Folder& folder, const fs::path& inner,
                                     const std::string& name, Folder::Kind kind) {
  if (!folder.has(name) || folder.kind(name) == kind) return;
  const std::string aside = move_aside(folder, name, folder);
  kept_.moved_aside.push_back({(inner / name).generic_string(), (inner / aside).generic_string()});
}

const Folder& ExportOutput::made(const fs::path& inner) const {
  if (inner.empty()) return root_;
  return folders_.at(inner);
}

bool ExportOutput::in_place(const fs::path& inner) const {
  return inner.empty() || made(inner).is_at(made(inner.parent_path()), inner.filename().native());
}

void ExportOutput::write_in_place(const Folder& work) {
  earlier_ = read_export_record(root_);
  work_ = &work;
}

bool ExportOutput::clear_the_way(const fs::path& path, std::string_view text) {
  const fs::path inner = path.parent_path();
  const Folder& folder = made(inner);
  const std::string name = path.filename().native();
  if (!folder.has(name)) return true;
  if (folder.kind(name) == Folder::Kind::file) {
    const std::optional<std::string> bytes = file_bytes(folder, name);
    if (bytes && file_mark(*bytes) == file_mark(text)) return false;
    if (written_by_export({folder, inner, level_of(inner), *earlier_}, name, bytes)) return true;
  }
  const std::string aside = move_aside(folder, name, folder);
  kept_.moved_aside.push_back({path.generic_string(), (inner / aside).generic_string()});
  return true;
}

void ExportOutput::write_text(const fs::path& path, std::string_view text) {
  refuse_nul(path.native());
  const fs::path folder = path.parent_path();
  if (file_hook()) file_hook()(path);
  if (!in_place(folder)) throw folder_gone(root_.path() / folder);
  try {
    const std::string name = path.filename().native();
    if (!work_) {
      made(folder).write(name, text);
    } else if (clear_the_way(path, text)) {
      work_->write(name, text);
      work_->move_over(name, made(folder), name);
    }
  } catch (const Error&) {
    if (!in_place(folder)) throw folder_gone(root_.path() / folder);
    throw;
  }
  written_.insert_or_assign(record_key(path), file_mark(text));
}

void ExportOutput::write_json(const fs::path& path, const json& value) {
  write_text(path, export_json_text(value));
}

void ExportOutput::write_record(std::initializer_list<ToCome> still_to_come) {
  ExportRecord files = written_;
  for (const ToCome& file : still_to_come) {
    files.insert_or_assign(record_key(file.path), file_mark(file.text));
  }
  write_text(std::string(kExportRecordName), record_text(files));
}

void ExportOutput::add_to_record() {
  EarlierRecord record = read_export_record(root_);
  if (record.state == EarlierRecord::State::none) return;
  // A record that does not read whole is made anew from the files that look like an export's,
  // as an older version's export is told, so this export's own files are its own next time.
  if (record.state == EarlierRecord::State::unreadable) {
    add_by_look(root_, {}, Level::root, record.files);
  }
  for (const auto& [file, mark] : written_) record.files.insert_or_assign(file, mark);
  write_text(std::string(kExportRecordName), record_text(record.files));
}

void ExportOutput::check_in_place() const {
  for (const auto& [inner, folder] : folders_) {
    if (!in_place(inner)) throw folder_gone(root_.path() / inner);
  }
}

std::string record_key(const fs::path& inner) { return nfc_text(inner.generic_string()); }

FileMark file_mark(std::string_view text) {
  const std::string read = text_as_exported(std::string(text));
  return {read.size(), text_hash(read)};
}

bool kept_aside_name(std::string_view file_name) {
  const std::string stem = fs::path(file_name).stem().native();
  return stem.ends_with(kYoursMark) || without_numbered(stem, "yours ") != stem;
}

Error folder_gone(const fs::path& path) {
  return Error(wv::format(
      "The folder {} was removed or moved while the export was writing into it; the export is "
      "not complete",
      path_text(path)));
}

KeptOwnFiles carry_over_own_files(const Folder& earlier, const Folder& fresh) {
  const EarlierRecord record = read_export_record(earlier);
  KeptOwnFiles kept;
  kept.unreadable_record = record.state == EarlierRecord::State::unreadable;
  FreshFolder to(fresh);
  carry({earlier, {}, Level::root, record}, to, read_export_record(fresh).files, kept);
  return kept;
}

std::string kept_files_note(const KeptOwnFiles& kept) {
  std::string note;
  const auto tell = [&note](const std::string& line) {
    if (!note.empty()) note += '\n';
    note += line;
  };
  if (kept.unreadable_record) {
    tell(wv::format(
        "The earlier export's list of its files, {}, could not be read whole, so no file it did "
        "not write again was removed: they are all kept.",
        kExportRecordName));
  }
  for (const KeptOwnFiles::MovedAside& file : kept.moved_aside) {
    tell(wv::format("The export writes its own {}; yours is kept as {}.", file.was, file.now));
  }
  return note;
}

EarlierRecord read_export_record(const Folder& root) {
  const EarlierRecord unreadable{EarlierRecord::State::unreadable, {}};
  if (!root.has(kExportRecordName)) return {};
  try {
    // A link, or anything else there that is not a regular file, gives no text.
    const std::optional<std::string> text = read_utf8(root, kExportRecordName);
    if (!text || text->find('\0') != std::string::npos) return unreadable;
    EarlierRecord record{EarlierRecord::State::whole, {}};
    std::string_view rest = *text;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      if (end == std::string_view::npos) return unreadable;
      auto file = record_entry(parse_json(rest.substr(0, end)));
      if (!file) return unreadable;
      record.files.insert_or_assign(record_key(file->first), std::move(file->second));
      rest.remove_prefix(end + 1);
    }
    return record;
  } catch (const Error&) {
    return unreadable;
  }
}

void set_export_file_hook(ExportFileHook hook) { file_hook() = std::move(hook); }

}  // namespace wv
