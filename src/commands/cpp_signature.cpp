#include "commands/cpp_signature.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "commands/cpp_code.h"
#include "lib/unicode.h"

namespace wv {
namespace {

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
// template arguments after a word ("TMap <int32, FString>"); in a default value only right after
// one and when a ">" follows somewhere, so a comparison such as "B = X<Y" or "B = X < Y" splits
// nothing and joins nothing.
template <class Visit>
void for_each_parameter(std::string_view list, const Visit& visit) {
  const std::size_t last_close = list.rfind('>');
  std::size_t depth = 0;
  std::size_t angles = 0;
  std::size_t start = 0;
  bool in_default = false;
  const auto opens_arguments = [&](std::size_t pos) {
    if (in_default && (last_close == kNone || last_close < pos)) return false;
    const std::size_t word = in_default ? pos : before_blanks(list, pos);
    return word > 0 && is_word_start(list, word - 1);
  };
  for (std::size_t pos = 0; pos < list.size(); ++pos) {
    const char c = list[pos];
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if ((c == ')' || c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (c == '<' && opens_arguments(pos)) {
      ++angles;
    } else if (c == '>' && angles > 0 && list[pos - 1] != '-') {
      --angles;
    } else if (c == '=' && depth == 0 && angles == 0) {
      in_default = true;
    } else if (c == ',' && depth == 0 && angles == 0) {
      visit(list.substr(start, pos - start));
      start = pos + 1;
      in_default = false;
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
  // A name is never qualified: "MyNs::FMyData" alone is a type.
  if (last >= 2 && tokens[last - 2].text == ":") return;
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

// An array parameter is a pointer: its first brackets, after the name is dropped, become "*".
void arrays_as_pointers(std::vector<Token>& tokens) {
  std::size_t angles = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view t = tokens[i].text;
    if (t == "<") ++angles;
    if (t == ">" && angles > 0) --angles;
    if (angles > 0 || t != "[") continue;
    std::size_t close = i;
    while (close < tokens.size() && tokens[close].text != "]") ++close;
    if (close == tokens.size()) return;
    tokens[i] = {"*", false};
    tokens.erase(tokens.begin() + static_cast<long>(i) + 1,
                 tokens.begin() + static_cast<long>(close) + 1);
    return;
  }
}

// Drops a "::" that opens a type's name, which names the same type as none: "::FMyData",
// "const ::FMyData&", "TArray<const ::FMyData*>". One after a name or a template's ">" qualifies.
void drop_global_qualifiers(std::vector<Token>& tokens) {
  std::size_t kept = 0;
  const auto opens_name = [&] {
    if (kept == 0) return true;
    const Token& prev = tokens[kept - 1];
    return prev.word ? is_cv(prev.text) : prev.text != ">";
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool global =
        tokens[i].text == ":" && i + 1 < tokens.size() && tokens[i + 1].text == ":" && opens_name();
    if (global) {
      ++i;
      continue;
    }
    tokens[kept++] = tokens[i];
  }
  tokens.resize(kept);
}

// Unreal's integer types, as its platform headers define them for every platform.
constexpr std::array<std::pair<std::string_view, std::array<std::string_view, 3>>, 8>
    kIntegerAliases = {{{"int8", {"signed", "char"}},
                        {"int16", {"short"}},
                        {"int32", {"int"}},
                        {"int64", {"long", "long"}},
                        {"uint8", {"unsigned", "char"}},
                        {"uint16", {"unsigned", "short"}},
                        {"uint32", {"unsigned", "int"}},
                        {"uint64", {"unsigned", "long", "long"}}}};

constexpr std::array<std::string_view, 6> kIntegerWords = {"signed", "unsigned", "short",
                                                           "long",   "int",      "char"};

// Spells every integer type one way: Unreal's aliases as the standard types, "unsigned" as
// "unsigned int", "long int" as "long", "signed int" as "int"; "signed char" stays apart from
// "char".
void spell_integers(std::vector<Token>& tokens) {
  std::vector<Token> out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size();) {
    if (!tokens[i].word) {
      out.push_back(tokens[i++]);
      continue;
    }
    bool is_unsigned = false;
    bool is_signed = false;
    bool is_char = false;
    bool is_short = false;
    std::size_t longs = 0;
    std::size_t end = i;
    const auto count = [&](std::string_view w) {
      is_unsigned |= w == "unsigned";
      is_signed |= w == "signed";
      is_char |= w == "char";
      is_short |= w == "short";
      longs += w == "long" ? 1 : 0;
    };
    for (; end < tokens.size() && tokens[end].word; ++end) {
      const std::string_view w = tokens[end].text;
      const auto alias = std::find_if(kIntegerAliases.begin(), kIntegerAliases.end(),
                                      [&](const auto& a) { return a.first == w; });
      if (alias != kIntegerAliases.end()) {
        for (const std::string_view part : alias->second) count(part);
      } else if (is_in(kIntegerWords, w)) {
        count(w);
      } else {
        break;
      }
    }
    if (end == i) {
      out.push_back(tokens[i++]);
      continue;
    }
    if (is_char) {
      if (is_unsigned || is_signed) out.push_back({is_unsigned ? "unsigned" : "signed", true});
      out.push_back({"char", true});
    } else {
      if (is_unsigned) out.push_back({"unsigned", true});
      if (is_short) {
        out.push_back({"short", true});
      } else if (longs > 0) {
        out.insert(out.end(), std::min<std::size_t>(longs, 2), Token{"long", true});
      } else {
        out.push_back({"int", true});
      }
    }
    i = end;
  }
  tokens = std::move(out);
}

// Puts each const and volatile first in its part of the type, so "FVector const&" reads as
// "const FVector&" and "TArray<FVector const*>" as "TArray<const FVector*>". Parts end at pointers,
// references, brackets and commas; each template argument is a part of its own, and what stands in
// one never leaves it, so "TArray<const FVector*>" stays apart from "const TArray<FVector*>".
void cv_first(std::vector<Token>& tokens) {
  struct Part {
    std::size_t start;
    // Where its next const or volatile goes: after those put first already.
    std::size_t cv_end;
  };
  // The part being read at each open level of template arguments, the outermost first.
  std::vector<Part> parts{{0, 0}};
  const auto order = [&](const Part& part) {
    std::sort(tokens.begin() + static_cast<long>(part.start),
              tokens.begin() + static_cast<long>(part.cv_end),
              [](const Token& a, const Token& b) { return a.text < b.text; });
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view t = tokens[i].text;
    if (tokens[i].word) {
      if (!is_cv(t)) continue;
      // Only what stands between the part's start and here moves: nested arguments are closed.
      Part& part = parts.back();
      std::rotate(tokens.begin() + static_cast<long>(part.cv_end),
                  tokens.begin() + static_cast<long>(i), tokens.begin() + static_cast<long>(i) + 1);
      ++part.cv_end;
    } else if (t == "<") {
      parts.push_back({i + 1, i + 1});
    } else if (t == ">" && parts.size() > 1) {
      order(parts.back());
      parts.pop_back();
    } else if (t != ":") {
      order(parts.back());
      parts.back() = {i + 1, i + 1};
    }
  }
  for (const Part& part : parts) order(part);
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
    for_each_parameter(inside, [&](std::string_view param) {
      parameter_tokens(param, tokens);
      drop_name(tokens);
      arrays_as_pointers(tokens);
      drop_top_level_const(tokens);
      drop_global_qualifiers(tokens);
      spell_integers(tokens);
      cv_first(tokens);
      append_spelled(tokens, overload.parameters.emplace_back());
    });
    // "(void)" is an empty list.
    if (overload.parameters == std::vector<std::string>{"void"}) overload.parameters.clear();
  }
  overload.is_const = is_const_function(head, close + 1);
  return overload;
}

namespace {

// Leaves out every qualifier: "MyNs::FMyData" as "FMyData".
std::string unqualified(std::string_view type) {
  std::string out;
  for (std::size_t pos = 0; pos < type.size();) {
    const std::size_t colons = type.find("::", pos);
    if (colons == kNone) {
      out.append(type.substr(pos));
      break;
    }
    std::size_t start = colons;
    while (start > pos && is_word_byte(type[start - 1])) --start;
    out.append(type.substr(pos, start - pos));
    pos = colons + 2;
  }
  return out;
}

// How well a definition's overload matches the declared one: none when they differ in const, in
// the number of parameters or in a type beyond its qualifiers; otherwise the number of types
// spelled alike.
std::optional<std::size_t> match(const Overload& declared, const Overload& defined) {
  if (declared.is_const != defined.is_const ||
      declared.parameters.size() != defined.parameters.size()) {
    return std::nullopt;
  }
  std::size_t alike = 0;
  for (std::size_t i = 0; i < declared.parameters.size(); ++i) {
    if (declared.parameters[i] == defined.parameters[i]) {
      ++alike;
    } else if (unqualified(declared.parameters[i]) != unqualified(defined.parameters[i])) {
      return std::nullopt;
    }
  }
  return alike;
}

}  // namespace

const Definition* own_definition(std::string_view owner, std::string_view signature,
                                 std::optional<bool> overloaded,
                                 std::span<const Definition> definitions) {
  std::vector<const Definition*> owned;
  for (const Definition& d : definitions) {
    if (is_owned_by({d.head, d.name, true, d.body, false, d.scope}, owner)) owned.push_back(&d);
  }
  if (owned.empty()) return nullptr;
  // A name the class declares once is its one definition's, however the types are spelled.
  if (overloaded == false && owned.size() == 1) return owned.front();
  const std::string code = blank_non_code(signature);
  const auto name = method_name(code);
  const auto declared = name ? overload_of(code, *name) : std::nullopt;
  if (!declared) return nullptr;
  const Definition* best = nullptr;
  std::size_t best_alike = 0;
  for (const Definition* d : owned) {
    const auto defined = overload_of(d->head, d->name);
    const auto alike = defined ? match(*declared, *defined) : std::nullopt;
    if (!alike) continue;
    if (*alike == declared->parameters.size()) return d;
    if (!best || *alike > best_alike) {
      best = d;
      best_alike = *alike;
    }
  }
  return best;
}

}  // namespace wv
