/*
 * Turns stored names into file names and reads and writes the export's files. A name is sanitized,
 * cut at a character boundary to the byte limit by fit_file_name, and made distinct within its
 * folder by folder_file_stems, which appends numbers. export_json_text renders JSON with its own
 * indentation and float layout. create_folder_inside makes folders without following links below
 * its base, and read_utf8 and read_json undo a byte-order mark and CRLF line ends before parsing.
 */
#include "commands/export_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "lib/error.h"
#include "lib/files.h"
#include "lib/format.h"
#include "lib/unicode.h"
#include "lib/utf8.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// Each of these, and NUL, becomes "_" in sanitize_file_name.
constexpr std::string_view kReservedChars = "\"*/:<>?\\|";
constexpr std::size_t kCardIdChars = 8;

// The first `count` characters of a text (the whole text when it is shorter).
std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < count && end < text.size(); ++i) end += decode_utf8(text, end).size;
  return text.substr(0, end);
}

// Invalid UTF-8 in a string is replaced rather than thrown, and non-ASCII text stays unescaped.
std::string quoted(const json& text) {
  return text.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Recursive; empty containers stay on one line as "{}" or "[]", while each member of any other
// container goes on its own line indented two spaces deeper, with the closing bracket back at the
// container's indent. Floats go through float_text, and other scalars through dump.
void append_value(std::string& out, const json& value, std::size_t indent) {
  switch (value.type()) {
    case json::value_t::object:
    case json::value_t::array: {
      const bool is_object = value.is_object();
      if (value.empty()) {
        out += is_object ? "{}" : "[]";
        return;
      }
      out += is_object ? "{\n" : "[\n";
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (it != value.begin()) out += ",\n";
        out.append(indent + 2, ' ');
        if (is_object) {
          out += quoted(json(it.key()));
          out += ": ";
        }
        append_value(out, *it, indent + 2);
      }
      out += '\n';
      out.append(indent, ' ');
      out += is_object ? '}' : ']';
      return;
    }
    case json::value_t::string:
      out += quoted(value);
      return;
    case json::value_t::number_float:
      out += float_text(value.get<double>());
      return;
    default:
      out += value.dump();
  }
}

// Creates the folder with its missing parents; an existing folder is fine. The system's own
// answer to the failing mkdir is the error, so a file in the way reads "File exists".
void create_folder(const fs::path& path) {
  refuse_nul(path.native());
  if (path.empty()) return;
  const auto make = [&]() {
    // The mode is reduced by the process umask.
    if (::mkdir(path.c_str(), 0777) == 0) return 0;
    const int code = errno;
    std::error_code ec;
    // A failed mkdir still counts as success when a directory is there, for example one made at
    // the same time.
    return fs::is_directory(path, ec) ? 0 : code;
  };
  int code = make();
  // Only a missing parent triggers the recursion, followed by one retry; the parent_path check
  // stops it at the root.
  if (code == ENOENT && path.has_relative_path() && path.parent_path() != path) {
    create_folder(path.parent_path());
    code = make();
  }
  if (code != 0) throw Error(os_error_text(code));
}

// One folder below the base, its parent already made. A link in its place goes first; what the
// link leads to is left as it is.
void create_inner_folder(const fs::path& path) {
  // lstat does not follow a link, so a link to a folder is replaced rather than entered.
  if (::mkdir(path.c_str(), 0777) == 0) return;
  int code = errno;
  struct stat info {};
  if (code == EEXIST && ::lstat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return;
    if (S_ISLNK(info.st_mode)) {
      // unlink removes only the link itself, never its target.
      if (::unlink(path.c_str()) == 0 && ::mkdir(path.c_str(), 0777) == 0) return;
      code = errno;
    }
  }
  throw Error(os_error_text(code));
}

}  // namespace

// "  a:b  " becomes "a_b", and ".." becomes "__"; an empty or all-space name stays empty, which
// folder_file_stems numbers.
std::string sanitize_file_name(std::string_view name) {
  std::string replaced(name);
  for (char& c : replaced) {
    if (c == '\0' || kReservedChars.find(c) != std::string_view::npos) c = '_';
  }
  std::string trimmed(trim_spaces(replaced));
  if (trimmed == "." || trimmed == "..") return std::string(trimmed.size(), '_');
  return trimmed;
}

// Stops before the first character that would cross the limit: "aé" with 2 bytes gives "a", since
// "é" takes two.
std::string_view cut_to_bytes(std::string_view text, std::size_t max_bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + decode_utf8(text, end).size;
    if (next > max_bytes) break;
    end = next;
  }
  return text.substr(0, end);
}

std::string fit_file_name(std::string_view name, std::string_view after,
                          std::size_t extension_bytes) {
  const std::size_t fixed = extension_bytes + after.size();
  // When the extension and `after` alone fill the limit, room is 0 and the name is dropped
  // entirely. Example: ".json" (5) plus " (2)" (4) leaves 246 bytes.
  const std::size_t room = fixed < kMaxFileNameBytes ? kMaxFileNameBytes - fixed : 0;
  return std::string(cut_to_bytes(name, room)) + std::string(after);
}

std::vector<std::string> folder_file_stems(const std::vector<WantedName>& wanted,
                                           std::size_t extension_bytes,
                                           std::initializer_list<std::string_view> reserved) {
  // The number goes after the kept part, so a card reads "Title_abcd1234 (2)".
  const auto fit = [&](const WantedName& item, const std::string& suffix) {
    return fit_file_name(item.name, item.kept + suffix, extension_bytes);
  };
  std::vector<std::string> plain;
  for (const WantedName& item : wanted) plain.push_back(fit(item, ""));

  // Every plain stem is spoken for up front, so a numbered one never lands on another item's.
  std::unordered_set<std::string> taken(plain.begin(), plain.end());
  // The empty stem is always refused, so an empty name becomes " (2)".
  std::unordered_set<std::string> refused{""};
  for (std::string_view name : reserved) refused.emplace(name);
  taken.insert(refused.begin(), refused.end());
  std::unordered_set<std::string> kept;
  std::unordered_map<std::string, int> next_number;

  std::vector<std::string> stems;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // The first item holding a plain stem that is not refused keeps it; later duplicates fall
    // through to numbering.
    if (!refused.contains(plain[i]) && kept.insert(plain[i]).second) {
      stems.push_back(plain[i]);
      continue;
    }
    // Numbers for one plain stem start at 2 and carry on across its duplicates. With "A", "A", "A
    // (2)": the second "A" finds "A (2)" taken and becomes "A (3)", and the third item keeps "A
    // (2)".
    int& n = next_number.try_emplace(plain[i], 2).first->second;
    std::string stem = fit(wanted[i], wv::format(" ({})", n++));
    while (!taken.insert(stem).second) stem = fit(wanted[i], wv::format(" ({})", n++));
    stems.push_back(std::move(stem));
  }
  return stems;
}

WantedName card_wanted_name(std::string_view title, std::string_view id) {
  return {sanitize_file_name(title), "_" + sanitize_file_name(first_chars(id, kCardIdChars))};
}

std::string card_file_stem(std::string_view title, std::string_view id) {
  // A folder of one card, so the stem is only numbered if it comes out empty; room is kept for
  // ".md".
  return folder_file_stems({card_wanted_name(title, id)}, std::string_view(".md").size())[0];
}

std::string float_text(double value) {
  if (!std::isfinite(value)) return "null";
  // The shortest digits come as "d.ddde+XX"; the layout below places the decimal point.
  char buffer[64];
  // Scientific format with no precision gives the shortest digits that read back the same, for
  // example "1.2e+02" for 120.
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  std::string out;
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits += c;
  }
  std::string_view exponent = text.substr(e + 1);
  // The "+" is dropped because from_chars does not accept it.
  if (exponent.front() == '+') exponent.remove_prefix(1);
  int power = 0;
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);

  const int length = static_cast<int>(digits.size());
  const int point = power + 1;  // digits before the decimal point
  // Up to 16 digits go before the point in plain notation: 120 has digits "12" and point 3, which
  // gives "120.0".
  if (point >= length && point <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(point - length), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits.front();
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(point - 1);
  }
  return out;
}

std::string export_json_text(const json& value) {
  std::string out;
  append_value(out, value, 0);
  return out;
}

// The base itself may be or pass through a link; each inner part is made one at a time with the
// link check, and empty parts are skipped.
fs::path create_folder_inside(const fs::path& base, const fs::path& inner) {
  refuse_nul(inner.native());
  create_folder(base);
  fs::path folder = base;
  for (const fs::path& name : inner) {
    if (name.empty()) continue;
    folder /= name;
    create_inner_folder(folder);
  }
  return base / inner;
}

// Only a CR that comes before an LF is removed; a lone CR stays.
std::string text_as_exported(std::string text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[kept++] = text[i];
  }
  text.resize(kept);
  return text;
}

std::optional<std::string> read_utf8(const Folder& folder, std::string_view name) {
  std::optional<std::string> text = folder.read(name);
  if (!text) return text;
  // The UTF-8 check runs before normalization, so any invalid byte fails the whole read.
  if (!is_valid_utf8(*text)) throw Error("stream did not contain valid UTF-8");
  return text_as_exported(std::move(*text));
}

std::optional<json> read_json(const Folder& folder, std::string_view name) {
  const std::optional<std::string> text = read_utf8(folder, name);
  if (!text) return std::nullopt;
  return parse_json_document(*text);
}

std::string path_text(const fs::path& path) { return utf8_lossy(path.native()); }

}  // namespace wv
