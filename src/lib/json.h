#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "lib/error.h"
#include "lib/format.h"

// An empty optional writes JSON null, so nullable columns go straight into records.
namespace nlohmann {
template <class T>
struct adl_serializer<std::optional<T>> {
  template <class BasicJson>
  static void to_json(BasicJson& out, const std::optional<T>& value) {
    if (value) {
      out = *value;
    } else {
      out = nullptr;
    }
  }
};
}  // namespace nlohmann

namespace wv {

using json = nlohmann::json;           // generic values: keys sorted
using ojson = nlohmann::ordered_json;  // records: fields in declared order

// Compact text of a value; invalid UTF-8 in a text is replaced rather than refused.
std::string to_json_text(const ojson& value);
std::string to_json_text(const json& value);

// Appends text that is valid UTF-8 as a JSON string, escaped as to_json_text escapes it.
void append_json_string(std::string& out, std::string_view text);

// Appends the compact text of the one JSON value in `text`, the same as to_json_text of the
// parsed value (keys sorted, a repeated key keeping its last value), written while reading so that
// no document is built and the cost stays near the text's size whatever its shape. False, with
// `out` holding a part, when the text is not one JSON value or nests 128 levels deep or deeper.
bool write_compact_json(std::string_view text, std::string& out);

// Parses one JSON value; nesting of 128 levels or deeper is refused. Duplicate keys keep the
// last value. Throws Error with the parser's message.
json parse_json(std::string_view text);
// The keys that lead from the top of a value to a key that occurs twice in one object, that key
// last; array elements stand as "[]".
using KeyPath = std::vector<std::string>;
// Like parse_json, and also answers every repeated key.
json parse_json(std::string_view text, std::vector<KeyPath>& repeated);
// Like parse_json, but a syntax error's message is the parser's own words followed by
// " at line L column C", where the reading stopped.
json parse_json_document(std::string_view text);

// How a value that does not fit is named in the reader's texts: "integer `5`", "null", ...
std::string describe_unexpected(const json& value);

// A record field: its key and where its value goes.
template <class Record, class T>
struct Field {
  std::string_view key;
  T Record::*member;
  // A record written as an array of its values may end before this field (added to a record
  // that older callers send as arrays); it then keeps its default.
  bool may_end_before = false;
};

template <class Record, class T>
constexpr Field<Record, T> field(std::string_view key, T Record::*member) {
  return {key, member};
}

template <class Record, class T>
constexpr Field<Record, T> trailing_field(std::string_view key, T Record::*member) {
  return {key, member, true};
}

// Typed reading of JSON values with the texts of the argument errors. A record type declares
// `static constexpr std::string_view kName` and `static constexpr auto fields()`.
template <class T>
struct Reader;

template <class T>
T read_json(const json& value) {
  return Reader<T>::read(value);
}

[[noreturn]] inline void invalid_type(const json& value, std::string_view expected) {
  throw Error(wv::format("invalid type: {}, expected {}", describe_unexpected(value), expected));
}

// A value of the right type that is not one of those expected. A long text is named by its size,
// so a refusal never carries a megabyte back.
[[noreturn]] inline void invalid_value(const json& value, std::string_view expected) {
  constexpr std::size_t kQuotedBytes = 256;
  const std::string what =
      value.is_string() && value.get_ref<const std::string&>().size() > kQuotedBytes
          ? wv::format("string of {} bytes", value.get_ref<const std::string&>().size())
          : describe_unexpected(value);
  throw Error(wv::format("invalid value: {}, expected {}", what, expected));
}

template <>
struct Reader<std::string> {
  static std::string read(const json& v) {
    if (!v.is_string()) invalid_type(v, "a string");
    return v.get<std::string>();
  }
};

template <>
struct Reader<bool> {
  static bool read(const json& v) {
    if (!v.is_boolean()) invalid_type(v, "a boolean");
    return v.get<bool>();
  }
};

template <>
struct Reader<double> {
  static double read(const json& v) {
    if (!v.is_number()) invalid_type(v, "f64");
    return v.get<double>();
  }
};

template <>
struct Reader<json> {
  static json read(const json& v) { return v; }
};

// Integers: JSON integers within the type's range.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Reader<T> {
  static constexpr std::string_view name() {
    if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    return "i64";
  }
  static T read(const json& v) {
    if (v.is_number_unsigned()) {
      const auto n = v.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) out_of_range(v);
      return static_cast<T>(n);
    }
    if (v.is_number_integer()) {
      const auto n = v.get<std::int64_t>();
      if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          (n > 0 && static_cast<std::uint64_t>(n) >
                        static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
        out_of_range(v);
      }
      return static_cast<T>(n);
    }
    invalid_type(v, name());
  }
  [[noreturn]] static void out_of_range(const json& v) { invalid_value(v, name()); }
};

template <class T>
struct Reader<std::optional<T>> {
  static std::optional<T> read(const json& v) {
    if (v.is_null()) return std::nullopt;
    return read_json<T>(v);
  }
};

template <class T>
struct Reader<std::vector<T>> {
  static std::vector<T> read(const json& v) {
    if (!v.is_array()) invalid_type(v, "a sequence");
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& item : v) out.push_back(read_json<T>(item));
    return out;
  }
};

template <class T>
concept RecordType = requires {
  T::kName;
  T::fields();
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// "duplicate field `x`" when the value under `key` is a record (or a list of records) whose own
// field x was written twice; keys the record does not know may repeat.
template <class T>
std::optional<std::string> repeated_field(const std::vector<KeyPath>& repeated,
                                          std::string_view key) {
  if constexpr (is_optional<T>::value) {
    return repeated_field<typename T::value_type>(repeated, key);
  } else if constexpr (RecordType<T>) {
    for (const KeyPath& path : repeated) {
      if (path.size() != 2 || path[0] != key) continue;
      bool known = false;
      std::apply([&](const auto&... f) { ((known = known || f.key == path[1]), ...); },
                 T::fields());
      if (known) return wv::format("duplicate field `{}`", path[1]);
    }
    return std::nullopt;
  } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string> &&
                       !std::is_same_v<T, json>) {
    std::vector<KeyPath> inside;
    for (const KeyPath& path : repeated) {
      if (path.size() > 2 && path[0] == key && path[1] == "[]") {
        inside.emplace_back(path.begin() + 1, path.end());
      }
    }
    return repeated_field<typename T::value_type>(inside, "[]");
  } else {
    return std::nullopt;
  }
}

// A record that declares `static constexpr bool kOnlyKnownFields = true` refuses a key it does not
// know, where other records pass over it: "unknown field `x`, expected `a` or `b`".
template <class T>
concept OnlyKnownFields = T::kOnlyKnownFields;

template <RecordType T>
void refuse_unknown_fields(const json& v) {
  constexpr auto fields = T::fields();
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it.key();
    bool known = false;
    std::apply([&](const auto&... f) { ((known = known || f.key == key), ...); }, fields);
    if (known) continue;
    std::vector<std::string> keys;
    std::apply([&](const auto&... f) { (keys.push_back(wv::format("`{}`", f.key)), ...); }, fields);
    std::string expected = keys.size() > 2 ? "one of " : "";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i > 0) expected += keys.size() == 2 ? " or " : ", ";
      expected += keys[i];
    }
    throw Error(wv::format("unknown field `{}`, expected {}", key, expected));
  }
}

template <RecordType T>
struct Reader<T> {
  static T read(const json& v) {
    constexpr auto fields = T::fields();
    constexpr std::size_t count = std::tuple_size_v<decltype(fields)>;
    T out{};
    if (v.is_object()) {
      if constexpr (OnlyKnownFields<T>) refuse_unknown_fields<T>(v);
      std::apply([&](const auto&... f) { (read_named(v, f, out), ...); }, fields);
      return out;
    }
    if (v.is_array()) {
      // A record may come as its field values in declared order.
      std::size_t index = 0;
      std::apply([&](const auto&... f) { (read_positional(v, index++, f, out), ...); }, fields);
      if (v.size() > count) {
        throw Error(wv::format("invalid length {}, expected fewer elements in array", v.size()));
      }
      return out;
    }
    invalid_type(v, wv::format("struct {}", T::kName));
  }

  template <class F>
  static void read_named(const json& v, const F& f, T& out) {
    using Value = std::remove_cvref_t<decltype(out.*(f.member))>;
    const auto it = v.find(std::string(f.key));
    if (it == v.end()) {
      if constexpr (is_optional<Value>::value) return;
      throw Error(wv::format("missing field `{}`", f.key));
    }
    if constexpr (is_optional<Value>::value) {
      // An optional field keeps "absent" apart from "null" when it holds an optional itself.
      using Inner = typename Value::value_type;
      if constexpr (is_optional<Inner>::value) {
        out.*(f.member) = read_json<Inner>(*it);
        return;
      }
    }
    out.*(f.member) = read_json<Value>(*it);
  }

  template <class F>
  static void read_positional(const json& v, std::size_t index, const F& f, T& out) {
    using Value = std::remove_cvref_t<decltype(out.*(f.member))>;
    if (index >= v.size()) {
      if (f.may_end_before) return;
      constexpr std::size_t count = std::tuple_size_v<decltype(T::fields())>;
      throw Error(wv::format("invalid length {}, expected struct {} with {} element{}", v.size(),
                             T::kName, count, count == 1 ? "" : "s"));
    }
    out.*(f.member) = read_json<Value>(v[index]);
  }
};

}  // namespace wv
