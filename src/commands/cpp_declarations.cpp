#include "commands/cpp_declarations.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <utility>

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

// Words that open a body holding declarations of its own.
constexpr std::array<std::string_view, 6> kScopeWords = {"class", "struct",    "union",
                                                         "enum",  "namespace", "extern"};
constexpr std::array<std::string_view, 3> kAccess = {"public", "protected", "private"};

// First words of a head whose block is no method's body.
constexpr std::array<std::string_view, 6> kBlockStarts = {"UCLASS", "USTRUCT", "if",
                                                          "for",    "while",   "switch"};

bool is_in(std::span<const std::string_view> words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Where the parameter list of the operator whose word ends at pos opens: "operator()" is followed
// by a second "(", every other operator by the first one.
std::size_t operator_list(std::string_view head, std::size_t pos) {
  std::size_t list = head.find('(', pos);
  if (list != kNone && skip_spaces(head, pos) == list) {
    const std::size_t close = skip_spaces(head, list + 1);
    if (close >= head.size() || head[close] != ')') return kNone;
    list = head.find('(', close);
  }
  return list;
}

// Where each "{" closes, for braces asked about in ascending order. One sweep pairs them all, so
// a brace that never closes costs no walk to the end of the code.
class BraceCloses {
 public:
  explicit BraceCloses(std::string_view code) {
    std::vector<std::size_t> open;
    for (std::size_t pos = 0; pos < code.size(); ++pos) {
      if (code[pos] == '{') {
        open.push_back(opens_.size());
        opens_.push_back(pos);
        closes_.push_back(kNone);
      } else if (code[pos] == '}' && !open.empty()) {
        closes_[open.back()] = pos;
        open.pop_back();
      }
    }
  }

  std::size_t of(std::size_t brace) {
    while (next_ < opens_.size() && opens_[next_] < brace) ++next_;
    return next_ < opens_.size() && opens_[next_] == brace ? closes_[next_] : kNone;
  }

 private:
  std::vector<std::size_t> opens_;
  std::vector<std::size_t> closes_;
  std::size_t next_ = 0;
};

// A macro's name by Unreal's convention: its first part, up to an "_", is in capitals
// (GENERATED_BODY, UPROPERTY, DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam); class names such as
// FMyAction are not.
bool is_macro_name(std::string_view word) {
  const std::string_view first = word.substr(0, word.find('_'));
  return first.size() >= 2 && first[0] >= 'A' && first[0] <= 'Z' &&
         std::all_of(first.begin(), first.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// After the macro's name ending at pos: the end of its argument list; none without one.
std::optional<std::size_t> macro_end(std::string_view code, std::size_t pos) {
  const std::size_t list = code.find_first_not_of(" \t", pos);
  if (list == kNone || code[list] != '(') return std::nullopt;
  const std::size_t close = group_end(code, list);
  if (close == kNone) return std::nullopt;
  return close + 1;
}

// The end of a macro that stands alone on its line before a declaration (GENERATED_BODY(),
// UCLASS(...), a UPROPERTY(...) over several lines); none when the word is no such macro.
std::optional<std::size_t> lone_macro_end(std::string_view code, std::size_t pos,
                                          std::size_t word_end) {
  if (!is_macro_name(code.substr(pos, word_end - pos))) return std::nullopt;
  const auto end = macro_end(code, word_end);
  if (!end) return std::nullopt;
  const std::size_t after = code.find_first_not_of(" \t\r", *end);
  if (after != kNone && code[after] != '\n') return std::nullopt;
  return end;
}

// The name of the function whose body follows the head; none for a block that is no function's.
std::optional<std::string_view> function_name(std::string_view head) {
  if (is_in(kBlockStarts, head.substr(0, word_end(head, 0)))) return std::nullopt;
  return method_name(head);
}

// Steps over the parenthesised group at pos, or past a template bracket that it counts; false
// when pos holds neither. pos becomes npos when the group never closes.
bool step_over_bracket(std::string_view head, std::size_t& pos, std::size_t& angles) {
  const char c = head[pos];
  if (c == '(') {
    pos = group_end(head, pos);
    if (pos != kNone) ++pos;
    return true;
  }
  if (c == '<') {
    ++angles;
  } else if (c == '>') {
    if (angles > 0 && (pos == 0 || head[pos - 1] != '-')) --angles;
  } else {
    return false;
  }
  ++pos;
  return true;
}

// The name a class head gives its class: its last word before the bases, past "final" and past
// macros and alignas with their arguments; none for an enum, a namespace, an extern block or a
// class without a name.
std::optional<std::string_view> class_head_name(std::string_view head) {
  std::optional<std::string_view> name;
  bool is_class = false;
  std::size_t angles = 0;
  for (std::size_t pos = 0; pos < head.size();) {
    if (step_over_bracket(head, pos, angles)) {
      if (pos == kNone) break;
      continue;
    }
    if (angles == 0 && is_single_colon(head, pos)) break;
    const CodePoint cp = decode_utf8(head, pos);
    if (!is_word_char(cp.value)) {
      pos += cp.size;
      continue;
    }
    const std::size_t end = word_end(head, pos);
    const std::string_view word = head.substr(pos, end - pos);
    pos = end;
    if (angles > 0) continue;
    if (word == "enum" || word == "namespace" || word == "extern") return std::nullopt;
    if (word == "class" || word == "struct" || word == "union") {
      is_class = true;
      name.reset();
    } else if (is_class && word != "final" && word != "sealed") {
      name = word;
    }
  }
  return is_class ? name : std::nullopt;
}

bool is_blank_block(std::string_view block) {
  return block.size() >= 2 &&
         block.substr(1, block.size() - 2).find_first_not_of(" \t\r\n") == kNone;
}

// What is known of the declaration being read.
struct Pending {
  std::size_t start = kNone;
  // A scope word stands in it outside template brackets, with no "(" after it.
  bool scope = false;
  bool list_closed = false;
  // A ":" after a parameter list: a constructor's member initialisers follow.
  bool initialisers = false;
  // Where the "try" of a function-try-block stands: after the parameter list, before any
  // initialisers.
  std::size_t try_at = kNone;
  // A "{" in it opened no body: it declares no function.
  bool variable = false;
  std::size_t angles = 0;
  // The last word read, and where it ended.
  std::string_view last_word;
  std::size_t last_word_end = kNone;
};

// Reads declarations left to right, stepping over parenthesised groups and bodies whole.
class DeclarationReader {
 public:
  DeclarationReader(std::string_view code, const DeclarationVisitor& visit)
      : code_(code), braces_(code), visit_(visit) {}

  void read() {
    while (pos_ < code_.size()) step();
  }

  // Visits only declarations that begin inside one of the spans, sorted and apart.
  void only_within(const std::vector<Span>& spans) { within_ = &spans; }

 private:
  void step() {
    const auto byte = static_cast<unsigned char>(code_[pos_]);
    if (byte < 0x80) {
      if (is_name_start(code_[pos_]) || (byte >= '0' && byte <= '9')) {
        word();
      } else if (is_ascii_space(code_[pos_])) {
        ++pos_;
      } else {
        begin();
        punctuation(code_[pos_]);
      }
      return;
    }
    const CodePoint cp = decode_utf8(code_, pos_);
    if (is_word_char(cp.value)) {
      word();
    } else {
      if (!is_space_char(cp.value)) begin();
      pos_ += cp.size;
    }
  }

  void begin() {
    if (pending_.start == kNone) pending_.start = pos_;
  }

  void forget() {
    pending_ = {};
    ufunction_ = false;
  }

  void word() {
    std::size_t end = pos_;
    while (end < code_.size() &&
           (is_name_start(code_[end]) || (code_[end] >= '0' && code_[end] <= '9'))) {
      ++end;
    }
    // Letters beyond ASCII are rare: only then is the rest decoded.
    end = std::max(word_end(code_, end), pos_ + 1);
    const std::string_view word = code_.substr(pos_, end - pos_);
    if (word == "UFUNCTION") {
      // The specifiers open the declaration that follows, whatever came before them.
      if (const auto after = macro_end(code_, end)) {
        pending_ = {};
        ufunction_ = true;
        pos_ = *after;
        return;
      }
    }
    if (pending_.start == kNone) {
      if (const auto after = lone_macro_end(code_, pos_, end)) {
        pos_ = *after;
        return;
      }
      pending_.start = pos_;
    }
    if (word == "try" && pending_.list_closed && !pending_.initialisers && pending_.angles == 0 &&
        pending_.try_at == kNone) {
      pending_.try_at = pos_;
    }
    pending_.last_word = word;
    pending_.last_word_end = end;
    if (pending_.angles == 0 && is_in(kScopeWords, word)) pending_.scope = true;
    pos_ = end;
  }

  void punctuation(char c) {
    switch (c) {
      case '(': {
        if (pending_.angles == 0 && !qualifies_scope()) pending_.scope = false;
        pending_.list_closed = true;
        const std::size_t close = group_end(code_, pos_);
        pos_ = close == kNone ? code_.size() : close + 1;
        return;
      }
      case '{':
        brace();
        return;
      case '<':
        ++pending_.angles;
        break;
      case '>':
        if (pending_.angles > 0 && code_[pos_ - 1] != '-') --pending_.angles;
        break;
      case ';':
        end_declaration();
        break;
      case '}':
        forget();
        if (!scopes_.empty() && scopes_.back().close == pos_) {
          path_.resize(scopes_.back().outer_path);
          scopes_.pop_back();
        }
        break;
      case ':':
        colon();
        break;
      default:
        break;
    }
    ++pos_;
  }

  // Whether the last word stands right before pos.
  bool last_word_before() const {
    return pending_.last_word_end != kNone && skip_spaces(code_, pending_.last_word_end) == pos_;
  }

  // A "(" after alignas or a macro ("struct alignas(16) FRow", "class UE_DEPRECATED(...) UOld")
  // leaves a class head a class head.
  bool qualifies_scope() const {
    return last_word_before() &&
           (is_in(kKeywordCalls, pending_.last_word) || is_macro_name(pending_.last_word));
  }

  void colon() {
    if (!is_single_colon(code_, pos_)) return;
    if (is_in(kAccess, pending_.last_word) && last_word_before()) {
      forget();
    } else if (pending_.list_closed) {
      pending_.initialisers = true;
    }
  }

  void brace() {
    const std::size_t close = braces_.of(pos_);
    if (pending_.scope) {
      enter_scope(close);
      forget();
      ++pos_;
      return;
    }
    if (pending_.initialisers && close != kNone && initialises_member(code_, pos_)) {
      pos_ = close + 1;
      return;
    }
    if (pending_.start == pos_ || is_single_colon(code_, pending_.start)) {
      // A block with nothing before it (after a lone macro, or astray) is a statement block, and
      // so is one after initialisers whose macro stood alone on its line.
      forget();
      pos_ = close == kNone ? pos_ + 1 : close + 1;
      return;
    }
    if (!pending_.variable) {
      // A function-try-block's body is all that follows its head: its "try", the initialisers
      // of a constructor, its block and its handlers.
      const bool tried = pending_.try_at != kNone;
      const std::size_t body_start = tried ? pending_.try_at : pos_;
      std::string_view head = code_.substr(pending_.start, body_start - pending_.start);
      if (tried) head = head.substr(0, head.find_last_not_of(" \t\r\n") + 1);
      if (const auto name = function_name(head)) {
        const std::size_t end = close == kNone ? kNone : last_handler_end(close);
        std::optional<std::string_view> body;
        if (end != kNone) body = code_.substr(body_start, end - body_start + 1);
        if (!is_macro_block(head, *name, body)) visit({head, *name, true, body, ufunction_, {}});
        forget();
        // A body that never closes is read on as a level of its own.
        pos_ = end == kNone ? pos_ + 1 : end + 1;
        return;
      }
      pending_.variable = true;
    }
    if (close == kNone) {
      forget();
      ++pos_;
      return;
    }
    // An initialiser or a lambda: still the same declaration.
    pos_ = close + 1;
  }

  // A function-try-block's body runs on through its handlers: where the last "catch (...) { }"
  // after the block closing at `close` ends.
  std::size_t last_handler_end(std::size_t close) {
    for (;;) {
      const std::size_t word = skip_spaces(code_, close + 1);
      if (code_.substr(word, 5) != "catch" || word_end(code_, word) != word + 5) return close;
      const std::size_t list = skip_spaces(code_, word + 5);
      if (list >= code_.size() || code_[list] != '(') return close;
      const std::size_t list_end = group_end(code_, list);
      if (list_end == kNone) return close;
      const std::size_t brace = skip_spaces(code_, list_end + 1);
      if (brace >= code_.size() || code_[brace] != '{') return close;
      const std::size_t handler_end = braces_.of(brace);
      if (handler_end == kNone) return close;
      close = handler_end;
    }
  }

  void end_declaration() {
    if (!pending_.variable && !is_single_colon(code_, pending_.start)) {
      const std::string_view head = code_.substr(pending_.start, pos_ - pending_.start);
      if (const auto name = method_name(head)) visit({head, *name, false, {}, ufunction_, {}});
    }
    forget();
  }

  void visit(Declaration d) {
    if (within_ && !starts_within(d.head)) return;
    d.scope = path_;
    visit_(d);
  }

  bool starts_within(std::string_view head) const {
    const auto start = static_cast<std::size_t>(head.data() - code_.data());
    const auto after = std::upper_bound(within_->begin(), within_->end(), start,
                                        [](std::size_t at, const Span& s) { return at < s.start; });
    return after != within_->begin() && start < std::prev(after)->end;
  }

  // A class body adds its class to the path until its "}".
  void enter_scope(std::size_t close) {
    scopes_.push_back({close, path_.size()});
    const std::string_view head = code_.substr(pending_.start, pos_ - pending_.start);
    if (const auto name = class_head_name(head)) {
      if (!path_.empty()) path_ += "::";
      path_ += *name;
    }
  }

  // "SLATE_BEGIN_ARGS(SMy) {}": a macro call, not its class's constructor, before an empty block.
  bool is_macro_block(std::string_view head, std::string_view name,
                      std::optional<std::string_view> body) const {
    if (!body || !is_blank_block(*body) || name.data() != head.data() || !is_macro_name(name)) {
      return false;
    }
    const std::size_t outer = path_.rfind("::");
    return std::string_view(path_).substr(outer == kNone ? 0 : outer + 2) != name;
  }

  struct Scope {
    std::size_t close;
    std::size_t outer_path;
  };

  std::string_view code_;
  BraceCloses braces_;
  const DeclarationVisitor& visit_;
  Pending pending_;
  bool ufunction_ = false;
  std::size_t pos_ = 0;
  std::vector<Scope> scopes_;
  std::string path_;
  const std::vector<Span>* within_ = nullptr;
};

// The spans in order, those that overlap made one.
std::vector<Span> merged(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (!out.empty() && s.start <= out.back().end) {
      out.back().end = std::max(out.back().end, s.end);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

// Blanks every parenthesis without a partner.
void blank_unpaired_parentheses(std::string& code) {
  std::vector<std::size_t> open;
  for (std::size_t pos = 0; pos < code.size(); ++pos) {
    if (code[pos] == '(') {
      open.push_back(pos);
    } else if (code[pos] == ')') {
      if (open.empty()) {
        code[pos] = ' ';
      } else {
        open.pop_back();
      }
    }
  }
  for (const std::size_t pos : open) code[pos] = ' ';
}

}  // namespace

bool DeclarationCode::in_later(std::string_view part) const {
  const std::less_equal<const char*> not_after;
  return !later.empty() && not_after(later.data(), part.data()) &&
         not_after(part.data(), later.data() + later.size());
}

std::size_t DeclarationCode::offset(std::string_view part) const {
  return static_cast<std::size_t>(part.data() - (in_later(part) ? later.data() : code.data()));
}

std::string DeclarationCode::shown(std::string_view text, std::string_view part) const {
  const std::size_t start = offset(part);
  // A part begins in code, never inside a comment or a literal.
  std::string out = blank_non_code(text.substr(start, part.size()), Literals::keep);
  const auto blank_within = [&](const std::vector<Span>& spans) {
    auto it = std::upper_bound(spans.begin(), spans.end(), start,
                               [](std::size_t at, const Span& s) { return at < s.end; });
    for (; it != spans.end() && it->start < start + out.size(); ++it) {
      const std::size_t from = std::max(it->start, start) - start;
      const std::size_t to = std::min(it->end, start + out.size()) - start;
      blank_spans(out, {{from, to}});
    }
  };
  blank_within(alternatives.dead);
  if (!later.empty()) blank_within(in_later(part) ? first_spans : later_spans);
  return out;
}

DeclarationCode declaration_code(std::string_view text) {
  std::vector<Directive> directives;
  DeclarationCode out;
  out.code = blank_non_code(text, Literals::blank, directives);
  blank_attribute_arguments(out.code);
  out.alternatives = conditional_alternatives(text, directives);
  blank_spans(out.code, out.alternatives.dead);
  pair_braces_of_alternatives(out.code, out.alternatives.live);
  if (!out.alternatives.later.empty()) {
    out.later = out.code;
    blank_spans(out.code, out.alternatives.later);
    blank_spans(out.later, out.alternatives.first);
    blank_unpaired_parentheses(out.later);
    out.first_spans = merged(out.alternatives.first);
    out.later_spans = merged(out.alternatives.later);
  }
  blank_unpaired_parentheses(out.code);
  return out;
}

void read_declarations(const DeclarationCode& code, const DeclarationVisitor& visit) {
  DeclarationReader(code.code, visit).read();
  if (code.later.empty()) return;
  DeclarationReader later(code.later, visit);
  later.only_within(code.later_spans);
  later.read();
}

// Names inside a parenthesis or template brackets (parameters, default values, conditions) are
// passed over, and so is a "(" that follows a parameter list with only qualifiers between
// (noexcept(...), a macro): the tail of a declaration names nothing. After a lone "=" or an
// initialiser's ":" nothing does either.
std::optional<std::string_view> method_name(std::string_view head) {
  std::optional<std::string_view> name;
  // Only qualifiers since the last name's parameter list closed.
  bool after_list = false;
  // The word right before template arguments that opened outside any: a specialisation's name
  // when a parameter list follows them.
  std::optional<std::string_view> templated;
  std::size_t angles = 0;
  std::size_t pos = 0;
  // Takes the candidate whose parameter list opens at list; false once the name is settled.
  const auto take = [&](std::string_view candidate, std::size_t list) {
    if (after_list) return false;
    name = candidate;
    pos = group_end(head, list);
    if (pos == kNone) return false;
    ++pos;
    after_list = true;
    return true;
  };
  while (pos < head.size()) {
    const char c = head[pos];
    if (step_over_bracket(head, pos, angles)) {
      if (pos == kNone) break;
      if (c != '(') after_list = false;
      if (angles > 0 || !templated) continue;
      const std::string_view candidate = *std::exchange(templated, std::nullopt);
      if (c != '>') continue;
      const std::size_t list = skip_spaces(head, pos);
      if (list < head.size() && head[list] == '(' && !take(candidate, list)) break;
      continue;
    }
    if (angles == 0 && (c == '=' || (name && c == ':' && is_single_colon(head, pos)))) {
      break;
    }
    const CodePoint cp = decode_utf8(head, pos);
    if (!is_word_char(cp.value)) {
      const bool space = is_space_char(cp.value);
      if (c != '&' && !space) after_list = false;
      if (angles == 0 && !space) templated.reset();
      pos += cp.size;
      continue;
    }
    // Runs are taken whole, so every run starts after a non-word character.
    const std::size_t end = word_end(head, pos);
    const std::string_view word = head.substr(pos, end - pos);
    if (angles > 0) {
      // A template argument names nothing.
      pos = end;
      continue;
    }
    std::size_t list = skip_spaces(head, end);
    const bool named =
        is_name_start(head[pos]) && !is_in(kSkipWords, word) && !is_in(kKeywordCalls, word);
    std::optional<std::string_view> candidate;
    if (word == "operator") {
      list = operator_list(head, end);
      if (list != kNone) {
        const std::string_view text = head.substr(pos, list - pos);
        candidate = text.substr(0, text.find_last_not_of(" \t") + 1);
      }
    } else if (list < head.size() && head[list] == '(' && named) {
      const bool destructor = pos > 0 && head[pos - 1] == '~';
      candidate = destructor ? head.substr(pos - 1, end - pos + 1) : word;
    }
    templated.reset();
    if (!candidate) {
      if (!is_in(kQualifiers, word)) after_list = false;
      if (named && list < head.size() && head[list] == '<') templated = word;
      pos = end;
      continue;
    }
    if (!take(*candidate, list)) break;
  }
  return name;
}

}  // namespace wv
