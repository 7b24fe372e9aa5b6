#pragma once

#include <locale.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace wv {

// A byte pointer for nlohmann's parser that tells `cursor` how far its lexer has read: the
// positions the quick reader keeps to, and those of the error messages.
class TrackingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* at, const char** cursor) : at_(at), cursor_(cursor) {}
  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    *cursor_ = ++at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** cursor_;
};

// How a quick reading ended.
enum class QuickRead {
  done,     // one valid JSON value, every event delivered and accepted
  stopped,  // a handler refused an event; the reading stopped there
  unsure,   // anything else, syntax errors included: read the text with nlohmann's parser
};

// Delivers the same SAX events as nlohmann's parser for valid JSON, with `cursor` left where its
// lexer would be at each event: past a string's closing quote, past the character that ended a
// number, past a bracket or a literal. It copies no byte it does not have to, which makes it
// several times faster. It gives up on the first byte that is not valid JSON: the errors and
// their wording stay nlohmann's.
template <class Sax>
class QuickReader {
 public:
  QuickReader(const char* begin, const char* end, const char*& cursor, Sax& sax)
      : at_(begin), end_(end), cursor_(cursor), sax_(sax) {}

  QuickRead read() {
    // The lexer skips a byte-order mark at the start; leave that to it.
    if (end_ - at_ >= 3 && at_[0] == '\xEF' && at_[1] == '\xBB' && at_[2] == '\xBF') {
      return QuickRead::unsure;
    }
    std::vector<bool> in_object;  // one per open container
    bool need_value = true;
    while (true) {
      if (need_value) {
        if (!skip_space()) return QuickRead::unsure;
        const char c = *at_;
        if (c == '{' || c == '[') {
          ++at_;
          cursor_ = at_;
          const bool object = c == '{';
          if (!(object ? sax_.start_object(kUnknownSize) : sax_.start_array(kUnknownSize))) {
            return QuickRead::stopped;
          }
          if (!skip_space()) return QuickRead::unsure;
          if (*at_ == (object ? '}' : ']')) {
            ++at_;
            cursor_ = at_;
            if (!(object ? sax_.end_object() : sax_.end_array())) return QuickRead::stopped;
            need_value = false;
            continue;
          }
          in_object.push_back(object);
          if (object) {
            const QuickRead key = read_key();
            if (key != QuickRead::done) return key;
          }
          continue;
        }
        const QuickRead value = read_scalar();
        if (value != QuickRead::done) return value;
        need_value = false;
        continue;
      }
      // After a value: the end of the text, a comma or the closing bracket.
      if (in_object.empty()) {
        return skip_space() ? QuickRead::unsure : QuickRead::done;
      }
      if (!skip_space()) return QuickRead::unsure;
      const bool object = in_object.back();
      const char c = *at_++;
      if (c == ',') {
        if (object) {
          if (!skip_space() || *at_ != '"') return QuickRead::unsure;
          const QuickRead key = read_key();
          if (key != QuickRead::done) return key;
        }
        need_value = true;
        continue;
      }
      if (c != (object ? '}' : ']')) return QuickRead::unsure;
      cursor_ = at_;
      in_object.pop_back();
      if (!(object ? sax_.end_object() : sax_.end_array())) return QuickRead::stopped;
    }
  }

 private:
  static constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);

  // The bytes a string holds as they are: ASCII but for controls, the quote and the backslash.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
  }();

  // Skips white space; false at the end of the text.
  bool skip_space() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    return at_ != end_;
  }

  // A key and its colon, at the key's opening quote.
  QuickRead read_key() {
    if (*at_ != '"' || !read_string()) return QuickRead::unsure;
    if (!sax_.key(text_)) return QuickRead::stopped;
    if (!skip_space() || *at_ != ':') return QuickRead::unsure;
    ++at_;
    return QuickRead::done;
  }

  QuickRead read_scalar() {
    const char c = *at_;
    if (c == '"') {
      if (!read_string()) return QuickRead::unsure;
      return sax_.string(text_) ? QuickRead::done : QuickRead::stopped;
    }
    if (c == 't') return literal("true") ? event(sax_.boolean(true)) : QuickRead::unsure;
    if (c == 'f') return literal("false") ? event(sax_.boolean(false)) : QuickRead::unsure;
    if (c == 'n') return literal("null") ? event(sax_.null()) : QuickRead::unsure;
    if (c == '-' || (c >= '0' && c <= '9')) return read_number();
    return QuickRead::unsure;
  }

  static QuickRead event(bool accepted) { return accepted ? QuickRead::done : QuickRead::stopped; }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::string_view(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    cursor_ = at_;
    return true;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, typed as nlohmann types it.
  QuickRead read_number() {
    const char* start = at_;
    const char* p = at_;
    if (*p == '-') ++p;
    if (p == end_ || !digit(*p)) return QuickRead::unsure;
    if (*p == '0') {
      ++p;
    } else {
      while (p != end_ && digit(*p)) ++p;
    }
    bool integral = true;
    if (p != end_ && *p == '.') {
      integral = false;
      ++p;
      if (p == end_ || !digit(*p)) return QuickRead::unsure;
      while (p != end_ && digit(*p)) ++p;
    }
    if (p != end_ && (*p == 'e' || *p == 'E')) {
      integral = false;
      ++p;
      if (p != end_ && (*p == '+' || *p == '-')) ++p;
      if (p == end_ || !digit(*p)) return QuickRead::unsure;
      while (p != end_ && digit(*p)) ++p;
    }
    at_ = p;
    // The lexer reads the character after a number to see where the number ends.
    cursor_ = p == end_ ? p : p + 1;
    if (integral) {
      if (*start == '-') {
        std::int64_t value = 0;
        if (std::from_chars(start, p, value).ec == std::errc()) {
          return event(sax_.number_integer(value));
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(start, p, value).ec == std::errc()) {
          return event(sax_.number_unsigned(value));
        }
      }
    }
    // As the lexer converts: strtod in the C locale, out-of-range results as it gives them.
    text_.assign(start, p);
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    const double value = strtod_l(text_.c_str(), nullptr, c_locale);
    if (!std::isfinite(value)) return QuickRead::unsure;
    return event(sax_.number_float(value, text_));
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u"; -1 when they are not.
  int code_unit() {
    if (end_ - at_ < 4) return -1;
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex(at_[i]);
      if (h < 0) return -1;
      unit = unit * 16 + h;
    }
    at_ += 4;
    return unit;
  }

  void append_utf8(std::uint32_t point) {
    if (point < 0x80) {
      text_ += static_cast<char>(point);
    } else if (point < 0x800) {
      text_ += static_cast<char>(0xC0 | (point >> 6));
      text_ += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      text_ += static_cast<char>(0xE0 | (point >> 12));
      text_ += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      text_ += static_cast<char>(0xF0 | (point >> 18));
      text_ += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      text_ += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (point & 0x3F));
    }
  }

  // One escape after its backslash; false when it is not one the lexer takes.
  bool read_escape() {
    if (at_ == end_) return false;
    const char c = *at_++;
    switch (c) {
      case '"':
        text_ += '"';
        return true;
      case '\\':
        text_ += '\\';
        return true;
      case '/':
        text_ += '/';
        return true;
      case 'b':
        text_ += '\b';
        return true;
      case 'f':
        text_ += '\f';
        return true;
      case 'n':
        text_ += '\n';
        return true;
      case 'r':
        text_ += '\r';
        return true;
      case 't':
        text_ += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    const int unit = code_unit();
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    if (unit < 0xD800 || unit > 0xDBFF) {
      append_utf8(static_cast<std::uint32_t>(unit));
      return true;
    }
    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
    at_ += 2;
    const int low = code_unit();
    if (low < 0xDC00 || low > 0xDFFF) return false;
    append_utf8(0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                (static_cast<std::uint32_t>(low) - 0xDC00));
    return true;
  }

  // One well-formed UTF-8 sequence of two to four bytes, as RFC 3629 allows them.
  bool skip_utf8() {
    const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(at_[i]); };
    const auto in = [](unsigned char b, unsigned char low, unsigned char high) {
      return b >= low && b <= high;
    };
    const unsigned char lead = byte(0);
    const std::ptrdiff_t left = end_ - at_;
    std::ptrdiff_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (in(lead, 0xC2, 0xDF)) {
      length = 2;
    } else if (in(lead, 0xE0, 0xEF)) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (in(lead, 0xF0, 0xF4)) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (left < length || !in(byte(1), low, high)) return false;
    for (std::ptrdiff_t i = 2; i < length; ++i) {
      if (!in(byte(i), 0x80, 0xBF)) return false;
    }
    at_ += length;
    return true;
  }

  // A string at its opening quote, decoded into text_; the cursor ends past its closing quote.
  bool read_string() {
    ++at_;
    text_.clear();
    const char* run = at_;  // bytes not yet copied
    while (at_ != end_) {
      while (at_ != end_ && kPlain[static_cast<unsigned char>(*at_)]) ++at_;
      if (at_ == end_) break;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        text_.append(run, at_);
        ++at_;
        cursor_ = at_;
        return true;
      }
      if (c == '\\') {
        text_.append(run, at_);
        ++at_;
        if (!read_escape()) return false;
        run = at_;
      } else if (c < 0x80) {
        return false;  // a control character
      } else if (!skip_utf8()) {
        return false;
      }
    }
    return false;
  }

  const char* at_;
  const char* const end_;
  const char*& cursor_;
  Sax& sax_;
  std::string text_;  // the last string, key or float read
};

template <class Sax>
QuickRead quick_sax_parse(const char* begin, const char* end, const char*& cursor, Sax& sax) {
  return QuickReader<Sax>(begin, end, cursor, sax).read();
}

}  // namespace wv
