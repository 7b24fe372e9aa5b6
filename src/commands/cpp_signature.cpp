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
    "int",      "char",     "short",   "long",     "float",   "double", "bool",     "void",
    "signed",   "unsigned", "auto",    "wchar_t",  "char8_t", "char16_t", "char32_t", "const"};

// Words that only say what kind of type follows.
constexpr std::array<std::string_view, 5> kKindWords = {"class", "struct", "union", "enum",
                                                        "typename"};

bool is_in(std::span<const std::string_view> words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool is_cv(std::string_view word) { return word == "const" || word == "volatile"; }

bool is_word_start(std::string_view text, std::size_t pos) {
  return word_end(text, pos) > pos;
}

// A byte of a word, letters beyond ASCII included.
bool is_word_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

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

// The parameters of a list's inside, split at the commas outside every bracket. A "<" opens
// template arguments only right after a word, so a comparison in a default value splits nothing.
std::vector<std::string_view> split_parameters(std::string_view list) {
  std::vector<std::string_view> out;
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
      out.push_back(list.substr(start, pos - start));
      start = pos + 1;
    }
  }
  out.push_back(list.substr(start));
  return out;
}

// The parameter's tokens up to its default value, without attributes' and UPARAM's arguments and
// without the words that only name a kind of type.
std::vector<Token> parameter_tokens(std::string_view param) {
  std::vector<Token> tokens;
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
  return tokens;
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
  std::vector<Token> kept;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view t = tokens[i].text;
    if (t == "<") ++angles;
    if (t == ">" && angles > 0) --angles;
    if (i >= from && angles == 0 && tokens[i].word && is_cv(t)) continue;
    kept.push_back(tokens[i]);
  }
  tokens = std::move(kept);
}

std::string spelled(const std::vector<Token>& tokens) {
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0 && tokens[i - 1].word && tokens[i].word) out += ' ';
    out += tokens[i].text;
  }
  return out;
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

std::vector<std::string_view> qualifying_classes(std::string_view head, std::string_view name) {
  std::vector<std::string_view> classes;
  std::size_t end = before_blanks(head, static_cast<std::size_t>(name.data() - head.data()));
  while (end >= 2 && head.substr(end - 2, 2) == "::") {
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
      if (depth > 0) break;
      end = before_blanks(head, end);
    }
    std::size_t start = end;
    while (start > 0 && is_word_byte(head[start - 1])) --start;
    if (start == end) break;
    classes.push_back(head.substr(start, end - start));
    end = before_blanks(head, start);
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

bool owner_is(std::string_view definition_owner, std::string_view owner) {
  if (owner.empty() || !definition_owner.ends_with(owner)) return false;
  const std::size_t rest = definition_owner.size() - owner.size();
  return rest == 0 || definition_owner.substr(0, rest).ends_with("::");
}

std::optional<Overload> overload_of(std::string_view head, std::string_view name) {
  const std::size_t list = skip_spaces(head, static_cast<std::size_t>(name.data() - head.data()) +
                                                 name.size());
  if (list >= head.size() || head[list] != '(') return std::nullopt;
  const std::size_t close = group_end(head, list);
  if (close == kNone) return std::nullopt;
  Overload overload;
  const std::string_view inside = head.substr(list + 1, close - list - 1);
  if (inside.find_first_not_of(" \t\r\n") != kNone) {
    const std::vector<std::string_view> params = split_parameters(inside);
    for (std::size_t i = 0; i < params.size(); ++i) {
      std::vector<Token> tokens = parameter_tokens(params[i]);
      drop_name(tokens);
      drop_top_level_const(tokens);
      const std::string type = spelled(tokens);
      // "(void)" is an empty list.
      if (params.size() == 1 && type == "void") break;
      if (i > 0) overload.parameters += ',';
      overload.parameters += type;
    }
  }
  overload.is_const = is_const_function(head, close + 1);
  return overload;
}

}  // namespace wv
