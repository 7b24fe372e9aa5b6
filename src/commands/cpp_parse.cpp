#include "commands/cpp_parse.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "commands/cpp_code.h"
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

// Words before a "(" that never name a method, and the words that may follow a parameter list.
constexpr std::array<std::string_view, 5> kKeywordCalls = {"decltype", "alignas", "noexcept",
                                                           "throw", "requires"};
constexpr std::array<std::string_view, 7> kQualifiers = {
    "const", "volatile", "override", "final", "noexcept", "throw", "requires"};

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

// One line of the header: its code, with comments and literals blanked, and its text, the same
// bytes of the header as it is. Rules look at the code; what they keep is cut from the text.
struct Line {
  std::string_view code;
  std::string_view text;

  // The text under a part of the code.
  std::string_view text_of(std::string_view part) const {
    return text.substr(static_cast<std::size_t>(part.data() - code.data()), part.size());
  }
};

// Lines split at "\n" (one "\r" before it dropped), each trimmed of white space; text after the
// last "\n" is a line only when it is not empty.
std::vector<Line> trimmed_lines(std::string_view code, std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < code.size()) {
    const std::size_t newline = code.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? code.size() : newline;
    std::string_view line = code.substr(start, end - start);
    if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    line = trim_spaces(line);
    lines.push_back(
        {line, text.substr(static_cast<std::size_t>(line.data() - code.data()), line.size())});
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  return lines;
}

bool is_in(std::span<const std::string_view> words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The "{" that opens the line's body: the first one outside parentheses that does not initialise
// a member after a constructor's ":". Braces in a parameter list or an initialiser never do.
std::size_t body_brace(std::string_view line) {
  std::size_t depth = 0;
  bool list_closed = false;
  for (std::size_t pos = 0; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0 && --depth == 0) list_closed = true;
    } else if (depth > 0) {
      continue;
    } else if (c == ':' && list_closed && is_single_colon(line, pos)) {
      return body_after_initialisers(line, pos);
    } else if (c == '{') {
      return pos;
    }
  }
  return std::string_view::npos;
}

// Where the parameter list of the operator whose word ends at pos opens: "operator()" is followed
// by a second "(", every other operator by the first one.
std::size_t operator_list(std::string_view line, std::size_t pos) {
  std::size_t list = line.find('(', pos);
  if (list != std::string_view::npos && skip_spaces(line, pos) == list) {
    const std::size_t close = skip_spaces(line, list + 1);
    if (close >= line.size() || line[close] != ')') return std::string_view::npos;
    list = line.find('(', close);
  }
  return list;
}

// The name before the head's own parameter list: "~Name" for a destructor, the operator's text
// for an operator. Names inside a parenthesis or template brackets (parameters, default values,
// conditions) are passed over, and so is a "(" that follows a parameter list with only qualifiers
// between (noexcept(...), a macro): the tail of a declaration names nothing. After a lone "=" or
// an initialiser's ":" nothing does either.
std::optional<std::string_view> extract_method_name(std::string_view head) {
  std::optional<std::string_view> name;
  // Only qualifiers since the last name's parameter list closed.
  bool after_list = false;
  std::size_t angles = 0;
  std::size_t pos = 0;
  while (pos < head.size()) {
    const char c = head[pos];
    if (c == '(') {
      pos = group_end(head, pos);
      if (pos == std::string_view::npos) break;
      ++pos;
      continue;
    }
    if (c == '<' || c == '>') {
      if (c == '<') {
        ++angles;
      } else if (angles > 0 && (pos == 0 || head[pos - 1] != '-')) {
        --angles;
      }
      after_list = false;
      ++pos;
      continue;
    }
    if (angles == 0 && (c == '=' || (name && c == ':' && is_single_colon(head, pos)))) {
      break;
    }
    const CodePoint cp = decode_utf8(head, pos);
    if (!is_word_char(cp.value)) {
      if (c != '&' && !is_space_char(cp.value)) after_list = false;
      pos += cp.size;
      continue;
    }
    // Runs are taken whole, so every run starts after a non-word character.
    const std::size_t end = word_end(head, pos);
    const std::string_view word = head.substr(pos, end - pos);
    std::size_t list = skip_spaces(head, end);
    std::optional<std::string_view> candidate;
    if (angles > 0) {
      // A template argument names nothing.
    } else if (word == "operator") {
      list = operator_list(head, end);
      if (list != std::string_view::npos) {
        const std::string_view text = head.substr(pos, list - pos);
        candidate = text.substr(0, text.find_last_not_of(" \t") + 1);
      }
    } else if (list < head.size() && head[list] == '(' && is_name_start(head[pos]) &&
               !is_in(kSkipWords, word) && !is_in(kKeywordCalls, word)) {
      const bool destructor = pos > 0 && head[pos - 1] == '~';
      candidate = destructor ? head.substr(pos - 1, end - pos + 1) : word;
    }
    if (!candidate) {
      if (!is_in(kQualifiers, word)) after_list = false;
      pos = end;
      continue;
    }
    if (after_list) break;
    name = candidate;
    pos = group_end(head, list);
    if (pos == std::string_view::npos) break;
    ++pos;
    after_list = true;
  }
  return name;
}

// The line without the ";" that end it, trimmed.
std::string_view without_trailing_semicolons(std::string_view line) {
  const std::size_t kept = line.find_last_not_of(';');
  return trim_spaces(line.substr(0, kept == std::string_view::npos ? 0 : kept + 1));
}

struct Found {
  std::string_view name;
  std::string_view signature;
  std::optional<std::string_view> body;
};

// The method a line declares or defines: its name from the part before the body, the signature
// before the body's "{" and the block as the body when it holds more than the two braces.
std::optional<Found> method_in(const Line& line) {
  const std::size_t brace = body_brace(line.code);
  const auto name = extract_method_name(line.code.substr(0, brace));
  if (!name) return std::nullopt;
  if (brace == std::string_view::npos) {
    return Found{line.text_of(*name), line.text_of(without_trailing_semicolons(line.code)), {}};
  }
  const std::string_view before = line.code.substr(0, brace);
  const std::size_t kept = before.find_last_not_of(" \t");
  const std::string_view signature =
      line.text.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
  const std::string_view body = trim_spaces(line.code.substr(brace));
  if (body.size() < 3) return Found{line.text_of(*name), signature, {}};
  return Found{line.text_of(*name), signature, line.text_of(body)};
}

bool starts_with_any(std::string_view line, std::span<const std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view prefix) { return line.starts_with(prefix); });
}

// The method, if any, that line i declares or defines.
std::optional<Found> method_at(std::span<const Line> lines, std::size_t i) {
  const std::string_view code = lines[i].code;
  if (code.empty()) return std::nullopt;
  if (code.starts_with("UFUNCTION")) {
    // The declaration follows the macro within three lines; the line taken is examined again on
    // its own turn.
    for (std::size_t next = i + 1; next < lines.size() && next <= i + 3; ++next) {
      if (!lines[next].code.empty()) return method_in(lines[next]);
    }
    return std::nullopt;
  }
  if (contains(code, "(") && contains(code, "{")) {
    if (starts_with_any(code, kBlockStarts)) return std::nullopt;
    return method_in(lines[i]);
  }
  const bool declaration = code.starts_with("virtual ") || contains(code, "override");
  if (!declaration || !code.ends_with(';')) return std::nullopt;
  return method_in(lines[i]);
}

// The methods in order of first appearance, one per name.
std::vector<ParsedMethod> header_methods(std::string_view content) {
  const std::string code = blank_non_code(content);
  const std::vector<Line> lines = trimmed_lines(code, content);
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
