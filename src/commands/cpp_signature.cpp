#include "commands/cpp_signature.h"

#include <algorithm>
#include <array>
#include <span>

#include "commands/cpp_code.h"
#include "lib/unicode.h"

namespace wv {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Words that are part of a type even when they stand last, so never a parameter's name.
constexpr std::array<std::string_view, 16> kTypeWords = {
    "int",    "char",     "short", "long",    "float",   "double",   "bool",     "void",
    "signed", "unsigned", "auto",  "wchar_t", "char8_t", "char16_t", "char32_t", "const"};

// Words that only say what kind of type follows.
constexpr std::array<std::string_view, 5> kKindWords = {"class", "struct", "union", "enum",
                                                        "typename"};

bool is_in(std::span<const std::string_view> words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool is_cv(std::string_view word) { return word == "const" || word == "volatile"; }

bool is_word_start(std::string_view text, std::size_t pos) { return word_end(text, pos) > pos; }

std::size_t before_blanks(std::string_view text, std::size_t pos) {
  while (pos > 0 && (text[pos - 1] == ' ' || (text[pos - 1] >= '\t' && text[pos - 1] <= '\r'))) {
    --pos;
  }
  return pos;
}

// One word, or one character of punctuation.
struct Token {
  std::string_view text;
  bool word;
};

// Visits the parameters of a list's inside, split at the commas outside every bracket. A "<" opens
// template arguments only right after a word, so a comparison in a default value splits nothing.
template <class Visit>
void for_each_parameter(std::string_view list, const Visit& visit) {
  std::size_t depth = 0;
  std::size_t angles = 0;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < list.size(); ++pos) {
    const char c = list[pos];
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if ((c == ')' || c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (c == '<' && pos > 0 && is_word_start(list, pos - 1)) {
      ++angles;
    } else if (c == '>' && angles > 0 && list[pos - 1] != '-') {
      --angles;
    } else if (c == ',' && depth == 0 && angles == 0) {
      visit(list.substr(start, pos - start));
      start = pos + 1;
    }
  }
  visit(list.substr(start));
}

// The parameter's tokens up to its default value, without attributes' and UPARAM's arguments and
// without the words that only name a kind of type.
void parameter_tokens(std::string_view param, std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t angles = 0;
  for (std::size_t pos = 0; pos < param.size();) {
    const char c = param[pos];
    const std::size_t end = word_end(param, pos);
    if (end > pos) {
      const std::string_view word = param.substr(pos, end - pos);
      const std::size_t next = skip_spaces(param, end);
      if (word == "UPARAM" && next < param.size() && param[next] == '(') {
        pos = group_end(param, next);
        if (pos == kNone) break;
        ++pos;
        continue;
      }
      if (!is_in(kKindWords, word)) tokens.push_back({word, true});
      pos = end;
      continue;
    }
    if (c == '=' && angles == 0) break;
    if (c == '<') ++angles;
    if (c == '>' && angles > 0) --angles;
    const CodePoint cp = decode_utf8(param, pos);
    if (!is_space_char(cp.value)) tokens.push_back({param.substr(pos, cp.size), false});
    pos += cp.size;
  }
}

// Drops the parameter's name: the last word, when something before it names a type.
void drop_name(std::vector<Token>& tokens) {
  std::size_t last = tokens.size();
  if (last > 0 && tokens[last - 1].text == "]") {
    // An array's name stands before its brackets.
    while (last > 0 && tokens[last - 1].text != "[") --last;
    if (last > 0) --last;
  }
  if (last == 0 || !tokens[last - 1].word || is_in(kTypeWords, tokens[last - 1].text)) return;
  const bool typed = std::any_of(tokens.begin(), tokens.begin() + static_cast<long>(last - 1),
                                 [](const Token& t) { return !(t.word && is_cv(t.text)); });
  if (typed) tokens.erase(tokens.begin() + static_cast<long>(last - 1));
}

// Drops a const that makes no difference to the caller: on a value, or on a pointer itself.
void drop_top_level_const(std::vector<Token>& tokens) {
  std::size_t from = 0;
  std::size_t angles = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view t = tokens[i].text;
    if (t == "<") ++angles;
    if (t == ">" && angles > 0) --angles;
    if (angles > 0 || tokens[i].word) continue;
    if (t == "&") return;
    if (t == "*") from = i + 1;
  }
  angles = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view t = tokens[i].text;
    if (t == "<") ++angles;
    if (t == ">" && angles > 0) --angles;
    if (i >= from && angles == 0 && tokens[i].word && is_cv(t)) continue;
    tokens[kept++] = tokens[i];
  }
  tokens.resize(kept);
}

void append_spelled(const std::vector<Token>& tokens, std::string& out) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0 && tokens[i - 1].word && tokens[i].word) out += ' ';
    out += tokens[i].text;
  }
}

// Whether a "const" follows the parameter list, before the body, an initialiser or a trailing
// return type.
bool is_const_function(std::string_view head, std::size_t after_list) {
  for (std::size_t pos = after_list; pos < head.size();) {
    const char c = head[pos];
    if (c == '{' || c == ';' || c == '=' || is_single_colon(head, pos) ||
        head.substr(pos, 2) == "->") {
      return false;
    }
    if (c == '(') {
      pos = group_end(head, pos);
      if (pos == kNone) return false;
      ++pos;
      continue;
    }
    const std::size_t end = word_end(head, pos);
    if (end > pos) {
      if (head.substr(pos, end - pos) == "const") return true;
      pos = end;
      continue;
    }
    pos += decode_utf8(head, pos).size;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> class_before(std::string_view head, std::size_t pos) {
  std::size_t end = before_blanks(head, pos);
  if (end < 2 || head.substr(end - 2, 2) != "::") return std::nullopt;
  end = before_blanks(head, end - 2);
  if (end > 0 && head[end - 1] == '>') {
    std::size_t depth = 0;
    do {
      --end;
      if (head[end] == '>') {
        ++depth;
      } else if (head[end] == '<') {
        --depth;
      }
    } while (end > 0 && depth > 0);
    if (depth > 0) return std::nullopt;
    end = before_blanks(head, end);
  }
  std::size_t start = end;
  while (start > 0 && is_word_byte(head[start - 1])) --start;
  if (start == end) return std::nullopt;
  return head.substr(start, end - start);
}

std::vector<std::string_view> qualifying_classes(std::string_view head, std::string_view name) {
  std::vector<std::string_view> classes;
  auto pos = static_cast<std::size_t>(name.data() - head.data());
  while (const auto cls = class_before(head, pos)) {
    classes.push_back(*cls);
    pos = static_cast<std::size_t>(cls->data() - head.data());
  }
  std::reverse(classes.begin(), classes.end());
  return classes;
}

std::string declared_owner(const Declaration& d) {
  std::string owner(d.scope);
  for (const std::string_view cls : qualifying_classes(d.head, d.name)) {
    if (!owner.empty()) owner += "::";
    owner += cls;
  }
  return owner;
}

bool is_owned_by(const Declaration& d, std::string_view owner) {
  if (owner.empty()) return false;
  // The owner's classes from the innermost out, against the name's qualifiers and then the
  // declaration's scope; what stands before the outermost may only be namespaces.
  auto pos = static_cast<std::size_t>(d.name.data() - d.head.data());
  std::string_view scope = d.scope;
  while (!owner.empty()) {
    const std::size_t cut = owner.rfind("::");
    const std::string_view inner = cut == kNone ? owner : owner.substr(cut + 2);
    owner = cut == kNone ? std::string_view() : owner.substr(0, cut);
    if (const auto cls = class_before(d.head, pos)) {
      if (*cls != inner) return false;
      pos = static_cast<std::size_t>(cls->data() - d.head.data());
      continue;
    }
    const std::size_t scope_cut = scope.rfind("::");
    const std::string_view outer = scope_cut == kNone ? scope : scope.substr(scope_cut + 2);
    if (outer.empty() || outer != inner) return false;
    scope = scope_cut == kNone ? std::string_view() : scope.substr(0, scope_cut);
  }
  return true;
}

std::optional<Overload> overload_of(std::string_view head, std::string_view name) {
  const std::size_t list =
      skip_spaces(head, static_cast<std::size_t>(name.data() - head.data()) + name.size());
  if (list >= head.size() || head[list] != '(') return std::nullopt;
  const std::size_t close = group_end(head, list);
  if (close == kNone) return std::nullopt;
  Overload overload;
  const std::string_view inside = head.substr(list + 1, close - list - 1);
  if (inside.find_first_not_of(" \t\r\n") != kNone) {
    std::vector<Token> tokens;
    bool first = true;
    for_each_parameter(inside, [&](std::string_view param) {
      parameter_tokens(param, tokens);
      drop_name(tokens);
      drop_top_level_const(tokens);
      if (!first) overload.parameters += ',';
      first = false;
      append_spelled(tokens, overload.parameters);
    });
    // "(void)" is an empty list.
    if (overload.parameters == "void") overload.parameters.clear();
  }
  overload.is_const = is_const_function(head, close + 1);
  return overload;
}

const Definition* own_definition(std::string_view owner, std::string_view signature,
                                 std::span<const Definition> definitions) {
  std::optional<std::optional<Overload>> overload;
  for (const Definition& d : definitions) {
    if (!is_owned_by({d.head, d.name, true, d.body, false, d.scope}, owner)) continue;
    if (!overload) {
      const std::string code = blank_non_code(signature);
      const auto name = method_name(code);
      overload = name ? overload_of(code, *name) : std::nullopt;
    }
    if (!*overload) return nullptr;
    if (overload_of(d.head, d.name) == **overload) return &d;
  }
  return nullptr;
}

}  // namespace wv
