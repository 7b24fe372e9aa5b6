#include "commands/cpp_parse.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "lib/unicode.h"

namespace wv {
namespace {

// Names that the method-name search passes over: types, keywords and Unreal macros that stand
// before a "(" in declarations.
constexpr std::array<std::string_view, 23> kSkipWords = {
    "if",       "int",       "for",       "void",        "bool",          "TMap",
    "const",    "float",     "FName",     "FText",       "while",         "static",
    "inline",   "double",    "TArray",    "return",      "virtual",       "FString",
    "override", "UFUNCTION", "UPROPERTY", "TSubclassOf", "TWeakObjectPtr"};

// Lines that hold "(" and "{" but open a block that is no method.
constexpr std::array<std::string_view, 6> kBlockStarts = {"UCLASS", "USTRUCT", "if",
                                                          "for",    "while",   "switch"};

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// One run of white space of at least one character; nullopt when there is none at pos.
std::optional<std::size_t> required_spaces(std::string_view text, std::size_t pos) {
  const std::size_t end = skip_spaces(text, pos);
  if (end == pos) return std::nullopt;
  return end;
}

struct Word {
  std::string_view text;
  std::size_t end;
};

// A whole word starting at pos; nullopt when pos holds no word character.
std::optional<Word> required_word(std::string_view text, std::size_t pos) {
  const std::size_t end = word_end(text, pos);
  if (end == pos) return std::nullopt;
  return Word{text.substr(pos, end - pos), end};
}

// After "class": white space, a word ending in "_API" (with something before it), white space
// and the class's own word.
std::optional<Word> exported_class_name(std::string_view text, std::size_t after_class) {
  const auto api_at = required_spaces(text, after_class);
  if (!api_at) return std::nullopt;
  const auto api = required_word(text, *api_at);
  if (!api || api->text.size() <= 4 || !api->text.ends_with("_API")) return std::nullopt;
  const auto name_at = required_spaces(text, api->end);
  if (!name_at) return std::nullopt;
  return required_word(text, *name_at);
}

// After the class name: optional white space, ":", optional white space, "public", white space
// and the base's word.
std::optional<Word> public_base(std::string_view text, std::size_t after_name) {
  std::size_t pos = skip_spaces(text, after_name);
  if (pos >= text.size() || text[pos] != ':') return std::nullopt;
  pos = skip_spaces(text, pos + 1);
  if (!text.substr(pos).starts_with("public")) return std::nullopt;
  const auto base_at = required_spaces(text, pos + 6);
  if (!base_at) return std::nullopt;
  return required_word(text, *base_at);
}

// The first "class X_API Name" in the text; with_base also asks for ": public Base" after it and
// gives the base. "class" needs no word boundary before it.
std::optional<std::string_view> first_class_match(std::string_view text, bool with_base) {
  for (std::size_t at = text.find("class"); at != std::string_view::npos;
       at = text.find("class", at + 1)) {
    const auto name = exported_class_name(text, at + 5);
    if (!name) continue;
    if (!with_base) return name->text;
    if (const auto base = public_base(text, name->end)) return base->text;
  }
  return std::nullopt;
}

// The last path component without its last extension; "Unknown" when there is no component.
std::string file_stem(std::optional<std::string_view> path) {
  std::string_view rest = path.value_or("");
  const std::size_t kept = rest.find_last_not_of("/\\");
  rest = kept == std::string_view::npos ? std::string_view() : rest.substr(0, kept + 1);
  const std::size_t slash = rest.find_last_of("/\\");
  const std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  if (last.empty() || last == "..") return "Unknown";
  const std::size_t dot = last.rfind('.');
  return std::string(dot == 0 || dot == std::string_view::npos ? last : last.substr(0, dot));
}

// Lines split at "\n" (one "\r" before it dropped), each trimmed of white space; text after the
// last "\n" is a line only when it is not empty.
std::vector<std::string_view> trimmed_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    std::string_view line = text.substr(start, end - start);
    if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(trim_spaces(line));
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  return lines;
}

// The last word before a "(" that starts a word with an ASCII letter or "_" and is no skip word.
std::optional<std::string_view> extract_method_name(std::string_view line) {
  std::optional<std::string_view> name;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const CodePoint cp = decode_utf8(line, pos);
    if (!is_word_char(cp.value)) {
      pos += cp.size;
      continue;
    }
    // Runs are taken whole, so every run starts after a non-word character.
    const std::size_t end = word_end(line, pos);
    const std::size_t after = skip_spaces(line, end);
    if (is_name_start(line[pos]) && after < line.size() && line[after] == '(') {
      const std::string_view word = line.substr(pos, end - pos);
      if (std::find(kSkipWords.begin(), kSkipWords.end(), word) == kSkipWords.end()) name = word;
      pos = after + 1;
    } else {
      pos = end;
    }
  }
  return name;
}

std::string_view without_trailing_semicolons(std::string_view text) {
  const std::size_t kept = text.find_last_not_of(';');
  return trim_spaces(kept == std::string_view::npos ? std::string_view()
                                                    : text.substr(0, kept + 1));
}

struct Found {
  std::string_view name;
  std::string_view signature;
  std::optional<std::string_view> body;
};

// Splits a line at its first "{": the signature before it, the block as the body when it holds
// more than the two braces.
Found split_method_text(std::string_view name, std::string_view line) {
  const std::size_t brace = line.find('{');
  if (brace == std::string_view::npos) return {name, without_trailing_semicolons(line), {}};
  std::string_view signature = line.substr(0, brace);
  const std::size_t kept = signature.find_last_not_of(" \t");
  signature = kept == std::string_view::npos ? std::string_view() : signature.substr(0, kept + 1);
  const std::string_view body = trim_spaces(line.substr(brace));
  if (body.size() < 3) return {name, signature, {}};
  return {name, signature, body};
}

bool starts_with_any(std::string_view line, std::span<const std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view prefix) { return line.starts_with(prefix); });
}

// The method, if any, that line i declares or defines.
std::optional<Found> method_at(std::span<const std::string_view> lines, std::size_t i) {
  const std::string_view line = lines[i];
  if (line.empty()) return std::nullopt;
  if (line.starts_with("UFUNCTION")) {
    // The declaration follows the macro within three lines; the line taken is examined again on
    // its own turn.
    for (std::size_t next = i + 1; next < lines.size() && next <= i + 3; ++next) {
      if (lines[next].empty()) continue;
      const auto name = extract_method_name(lines[next]);
      if (!name) return std::nullopt;
      return split_method_text(*name, lines[next]);
    }
    return std::nullopt;
  }
  if (!line.starts_with("//") && contains(line, "(") && contains(line, "{")) {
    if (starts_with_any(line, kBlockStarts)) return std::nullopt;
    const auto name = extract_method_name(line);
    if (!name) return std::nullopt;
    return split_method_text(*name, line);
  }
  const bool declaration = line.starts_with("virtual ") || contains(line, "override");
  if (!declaration || !line.ends_with(';') || line.starts_with("//")) return std::nullopt;
  const auto name = extract_method_name(line);
  if (!name) return std::nullopt;
  return Found{*name, without_trailing_semicolons(line), {}};
}

// The methods in order of first appearance, one per name.
std::vector<ParsedMethod> header_methods(std::string_view content) {
  const std::vector<std::string_view> lines = trimmed_lines(content);
  std::unordered_set<std::string_view> seen;
  std::vector<ParsedMethod> methods;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto found = method_at(lines, i);
    if (!found || !seen.insert(found->name).second) continue;
    std::optional<std::string> body;
    if (found->body) body.emplace(*found->body);
    methods.push_back({std::string(found->name), std::string(found->signature), std::move(body)});
  }
  return methods;
}

}  // namespace

ParsedCppFile parse_cpp_header(std::string_view content,
                               std::optional<std::string_view> file_path) {
  ParsedCppFile file;
  const auto name = first_class_match(content, false);
  file.class_name = name ? std::string(*name) : file_stem(file_path);
  if (const auto parent = first_class_match(content, true)) file.parent.emplace(*parent);
  file.header = std::string(content);
  file.methods = header_methods(content);
  return file;
}

ojson parsed_methods_json(std::span<const ParsedMethod> methods) {
  ojson list = ojson::array();
  for (const ParsedMethod& method : methods) {
    list.push_back(
        ojson{{"name", method.name}, {"signature", method.signature}, {"body", method.body}});
  }
  return list;
}

ojson parsed_cpp_file_json(const ParsedCppFile& file) {
  return ojson{{"class_name", file.class_name},
               {"parent", file.parent},
               {"header", file.header},
               {"impl_content", file.impl_content},
               {"methods", parsed_methods_json(file.methods)}};
}

}  // namespace wv
