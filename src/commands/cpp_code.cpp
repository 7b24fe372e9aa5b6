#include "commands/cpp_code.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

namespace wv {
namespace {

// The longest delimiter a raw string literal may have.
constexpr std::size_t kMaxRawDelimiter = 16;

bool is_ascii_word(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The identifier-like run that ends at pos (exclusive), number parts included.
std::string_view run_before(std::string_view text, std::size_t pos) {
  std::size_t start = pos;
  while (start > 0 &&
         (is_ascii_word(text[start - 1]) || text[start - 1] == '\'' || text[start - 1] == '.')) {
    --start;
  }
  return text.substr(start, pos - start);
}

// A quote after a number's digits separates them (1'000'000); any other opens a literal.
bool is_digit_separator(std::string_view text, std::size_t quote) {
  const std::string_view run = run_before(text, quote);
  return !run.empty() && (is_digit(run.front()) || run.front() == '.');
}

bool is_raw_prefix(std::string_view word) {
  return word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
}

// The end of a line comment: its line break, unless a backslash continues it onto the next line.
std::size_t line_comment_end(std::string_view text, std::size_t start) {
  for (std::size_t pos = start;;) {
    const std::size_t newline = text.find('\n', pos);
    if (newline == kNone) return text.size();
    std::size_t last = newline;
    if (last > start && text[last - 1] == '\r') --last;
    if (last == start || text[last - 1] != '\\') return newline;
    pos = newline + 1;
  }
}

// The end of a quoted literal opened at `open`: after its closing quote, or at the end of its line
// when it is never closed.
std::size_t quoted_end(std::string_view text, std::size_t open) {
  const char quote = text[open];
  for (std::size_t pos = open + 1; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '\\') {
      ++pos;
      if (pos < text.size() && text[pos] == '\n') return pos;
    } else if (c == quote) {
      return pos + 1;
    } else if (c == '\n') {
      return pos;
    }
  }
  return text.size();
}

// The end of R"delim( ... )delim" opened at the quote; kNone when the delimiter is not valid.
std::size_t raw_end(std::string_view text, std::size_t quote) {
  const std::size_t paren = text.find('(', quote + 1);
  if (paren == kNone || paren - quote - 1 > kMaxRawDelimiter) return kNone;
  const std::string_view delimiter = text.substr(quote + 1, paren - quote - 1);
  for (const char c : delimiter) {
    if (c == ' ' || c == ')' || c == '\\' || c == '\t' || c == '\n' || c == '\r') return kNone;
  }
  const std::string closing = ")" + std::string(delimiter) + "\"";
  const std::size_t close = text.find(closing, paren + 1);
  return close == kNone ? text.size() : close + closing.size();
}

// A "#" that only blanks precede on its line opens a preprocessor line.
bool starts_directive(std::string_view text, std::size_t hash) {
  const std::size_t prev = text.substr(0, hash).find_last_not_of(" \t");
  return prev == kNone || text[prev] == '\n' || text[prev] == '\r';
}

// The end of a preprocessor line: its line break, unless a backslash continues it or a block
// comment that opens on it runs on.
std::size_t directive_end(std::string_view text, std::size_t start) {
  for (std::size_t pos = start;;) {
    const std::size_t newline = text.find('\n', pos);
    const std::size_t line_end = newline == kNone ? text.size() : newline;
    const std::size_t comment = text.substr(0, line_end).find("/*", pos);
    if (comment != kNone) {
      const std::size_t close = text.find("*/", comment + 2);
      if (close == kNone) return text.size();
      pos = close + 2;
      continue;
    }
    if (newline == kNone) return text.size();
    std::size_t last = newline;
    if (last > pos && text[last - 1] == '\r') --last;
    if (last == pos || text[last - 1] != '\\') return newline;
    pos = newline + 1;
  }
}

}  // namespace

bool initialises_member(std::string_view code, std::size_t brace) {
  const std::size_t prev = code.substr(0, brace).find_last_not_of(" \t\r\n");
  if (prev == kNone) return false;
  const char c = code[prev];
  return static_cast<unsigned char>(c) >= 0x80 || is_ascii_word(c) || c == '>';
}

bool is_word_byte(char c) { return is_ascii_word(c) || static_cast<unsigned char>(c) >= 0x80; }

bool is_single_colon(std::string_view code, std::size_t pos) {
  return code[pos] == ':' && (pos == 0 || code[pos - 1] != ':') &&
         (pos + 1 >= code.size() || code[pos + 1] != ':');
}

std::size_t group_end(std::string_view code, std::size_t pos) {
  const char open = code[pos];
  const char close = open == '(' ? ')' : '}';
  std::size_t depth = 0;
  for (; pos < code.size(); ++pos) {
    if (code[pos] == open) {
      ++depth;
    } else if (code[pos] == close && --depth == 0) {
      return pos;
    }
  }
  return kNone;
}

namespace {

void blank_range(std::string& code, std::size_t from, std::size_t to) {
  for (std::size_t pos = from; pos < to; ++pos) {
    if (code[pos] != '\n' && code[pos] != '\r') code[pos] = ' ';
  }
}

std::string blank_code(std::string_view text, Literals literals,
                       std::vector<Directive>* directives) {
  std::string code(text);
  const auto blank = [&](std::size_t from, std::size_t to) { blank_range(code, from, to); };
  // The next of each character that may open a comment, a literal or a preprocessor line, each
  // found with a fast single-character search and looked for again only once passed.
  constexpr char kOpeners[] = {'/', '"', '\'', '#'};
  constexpr std::size_t kCount = std::size(kOpeners);
  std::size_t next[kCount];
  for (std::size_t i = 0; i < kCount; ++i) next[i] = text.find(kOpeners[i]);
  for (std::size_t pos = 0; pos < text.size();) {
    for (std::size_t i = 0; i < kCount; ++i) {
      if (next[i] != kNone && next[i] < pos) next[i] = text.find(kOpeners[i], pos);
    }
    pos = *std::min_element(std::begin(next), std::end(next));
    if (pos == kNone) break;
    std::size_t end = pos + 1;
    bool literal = false;
    if (text[pos] == '/') {
      if (text.substr(pos, 2) == "//") {
        end = line_comment_end(text, pos);
      } else if (text.substr(pos, 2) == "/*") {
        const std::size_t close = text.find("*/", pos + 2);
        end = close == kNone ? text.size() : close + 2;
      } else {
        pos = end;
        continue;
      }
    } else if (text[pos] == '#') {
      if (!starts_directive(text, pos)) {
        pos = end;
        continue;
      }
      end = directive_end(text, pos);
      if (directives) directives->push_back({pos, end});
    } else if (text[pos] == '\'' && is_digit_separator(text, pos)) {
      pos = end;
      continue;
    } else {
      const bool raw = text[pos] == '"' && is_raw_prefix(run_before(text, pos));
      const std::size_t raw_close = raw ? raw_end(text, pos) : kNone;
      end = raw_close != kNone ? raw_close : quoted_end(text, pos);
      literal = true;
    }
    if (!literal || literals == Literals::blank) blank(pos, end);
    pos = end;
  }
  return code;
}

// The directive's word: "if" in "#  if X".
std::string_view directive_word(std::string_view text, const Directive& d) {
  std::size_t pos = d.start + 1;
  while (pos < d.end && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  std::size_t end = pos;
  while (end < d.end && is_ascii_word(text[end])) ++end;
  return text.substr(pos, end - pos);
}

// Whether the condition after the directive's word is a lone "0", a comment after it allowed.
bool is_false_condition(std::string_view text, std::string_view word, const Directive& d) {
  const auto pos = static_cast<std::size_t>(word.data() - text.data()) + word.size();
  const std::string_view condition = text.substr(pos, d.end - pos);
  const std::size_t zero = condition.find_first_not_of(" \t");
  if (zero == kNone || condition[zero] != '0') return false;
  const std::size_t after = condition.find_first_not_of(" \t\r", zero + 1);
  return after == kNone || condition.substr(after, 2) == "//" || condition.substr(after, 2) == "/*";
}

}  // namespace

std::string blank_non_code(std::string_view text, Literals literals) {
  return blank_code(text, literals, nullptr);
}

std::string blank_non_code(std::string_view text, Literals literals,
                           std::vector<Directive>& directives) {
  return blank_code(text, literals, &directives);
}

Alternatives conditional_alternatives(std::string_view text,
                                      const std::vector<Directive>& directives) {
  struct Group {
    // Where the alternative being read begins, and whether it is compiled out.
    std::size_t start;
    bool dead;
    // The group stands in dead code: all of it is dead already.
    bool inert;
    std::optional<Span> first;
    // The live alternatives after the first: from where the second begins to where the last ends.
    std::optional<Span> later;
    std::vector<Span> live;
  };
  Alternatives out;
  std::vector<Group> open;
  // Ends the alternative being read at `at`.
  const auto end_alternative = [&](Group& g, std::size_t at) {
    if (g.inert) return;
    const Span span{g.start, at};
    if (!g.dead) g.live.push_back(span);
    if (g.dead) {
      out.dead.push_back(span);
    } else if (!g.first) {
      g.first = span;
    } else if (!g.later) {
      g.later = span;
    } else {
      g.later->end = at;
    }
  };
  const auto close = [&](Group& g, std::size_t at) {
    end_alternative(g, at);
    if (!g.later) return;
    out.first.push_back(*g.first);
    out.later.push_back(*g.later);
    out.live.push_back(std::move(g.live));
  };
  for (const Directive& d : directives) {
    const std::string_view word = directive_word(text, d);
    if (word == "if" || word == "ifdef" || word == "ifndef") {
      const bool inert = !open.empty() && (open.back().inert || open.back().dead);
      open.push_back({d.end, word == "if" && is_false_condition(text, word, d), inert, {}, {}, {}});
    } else if ((word == "elif" || word == "else" || word == "elifdef" || word == "elifndef") &&
               !open.empty()) {
      end_alternative(open.back(), d.start);
      open.back().start = d.end;
      open.back().dead = word == "elif" && is_false_condition(text, word, d);
    } else if (word == "endif" && !open.empty()) {
      close(open.back(), d.start);
      open.pop_back();
    }
  }
  while (!open.empty()) {
    close(open.back(), text.size());
    open.pop_back();
  }
  return out;
}

namespace {

// The braces of the span that pair with none in it, skipping the nested spans (sorted); gives
// how many more it opens than it closes.
long unpaired_braces(const std::string& code, Span span, const std::vector<Span>& nested,
                     std::vector<std::size_t>& unpaired) {
  unpaired.clear();
  std::vector<std::size_t> open;
  long closes = 0;
  auto skip = std::lower_bound(nested.begin(), nested.end(), span.start,
                               [](const Span& s, std::size_t at) { return s.start < at; });
  for (std::size_t pos = span.start; pos < span.end; ++pos) {
    if (skip != nested.end() && pos == skip->start) {
      pos = skip->end - 1;
      ++skip;
      continue;
    }
    if (code[pos] == '{') {
      open.push_back(pos);
    } else if (code[pos] == '}') {
      if (open.empty()) {
        unpaired.push_back(pos);
        ++closes;
      } else {
        open.pop_back();
      }
    }
  }
  unpaired.insert(unpaired.end(), open.begin(), open.end());
  return static_cast<long>(open.size()) - closes;
}

}  // namespace

void pair_braces_of_alternatives(std::string& code, const std::vector<std::vector<Span>>& live) {
  // The groups handled so far that no later group holds, in order: a group closes after those it
  // holds, so they are the last ones.
  std::vector<Span> handled;
  std::vector<Span> nested;
  std::vector<std::vector<std::size_t>> unpaired;
  for (const std::vector<Span>& alternatives : live) {
    const Span whole{alternatives.front().start, alternatives.back().end};
    auto inner = handled.end();
    while (inner != handled.begin() && std::prev(inner)->start >= whole.start) --inner;
    nested.assign(inner, handled.end());
    handled.erase(inner, handled.end());
    handled.push_back(whole);

    unpaired.resize(alternatives.size());
    bool agree = true;
    long net = 0;
    for (std::size_t i = 0; i < alternatives.size(); ++i) {
      const long n = unpaired_braces(code, alternatives[i], nested, unpaired[i]);
      if (i > 0 && n != net) agree = false;
      net = n;
    }
    if (agree) continue;
    for (std::size_t i = 0; i < alternatives.size(); ++i) {
      for (const std::size_t pos : unpaired[i]) code[pos] = code[pos] == '{' ? ';' : ' ';
    }
  }
}

void blank_spans(std::string& code, const std::vector<Span>& spans) {
  for (const Span& span : spans) blank_range(code, span.start, span.end);
}

void blank_attribute_arguments(std::string& code) {
  for (std::size_t at = code.find("[["); at != kNone; at = code.find("[[", at)) {
    std::size_t brackets = 0;
    std::size_t parentheses = 0;
    std::size_t pos = at;
    for (; pos < code.size(); ++pos) {
      const char c = code[pos];
      if (c == '[') {
        ++brackets;
      } else if (c == ']' && --brackets == 0) {
        break;
      } else if (c == '(') {
        ++parentheses;
      } else if (c == ')' && parentheses > 0) {
        --parentheses;
        code[pos] = ' ';
      }
      if (parentheses > 0) blank_range(code, pos, pos + 1);
    }
    if (pos == code.size()) return;
    at = pos + 1;
  }
}

}  // namespace wv
