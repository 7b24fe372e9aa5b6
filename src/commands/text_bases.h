#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "lib/error.h"
#include "lib/json.h"
#include "lib/sql.h"

namespace wv {

// A caller that changes a text it read earlier can send, as the update's `baseHashes`, the
// SHA-256 of each such text as it read it (lower-case hex of its UTF-8 bytes; a text that was
// absent counts as the empty one). The update then runs as one transaction that first checks
// each named text is still stored so: otherwise it writes nothing and answers `text_changed`,
// and the caller, seeing what is stored now, joins the two changes or keeps its own apart. Two
// pages saving one text at once can no longer both write over the text they read.

// The refusal of an update whose text was changed since its caller read it.
inline Error text_changed(std::string_view field) {
  return Error("Text changed: " + std::string(field));
}

// The lower-case hex SHA-256 of the text's bytes.
std::string text_hash(std::string_view text);

// A base as sent: only the 64 lower-case hex digits text_hash writes are one, so any other text
// is refused with the arguments rather than taken for a changed text.
struct TextHash {
  std::string hex;
};

template <>
struct Reader<TextHash> {
  static TextHash read(const json& v) {
    std::string hex = read_json<std::string>(v);
    if (hex.size() != 64 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
      invalid_value(v, "64 lower-case hex digits");
    }
    return {std::move(hex)};
  }
};

// Throws `text_changed` unless the column of the row holds the text with that hash.
void require_text(const Db& db, std::string_view table, std::string_view column,
                  const std::string& id, const TextHash& hash);

// Checks every text the bases name, each field being the column of that name. A bases record
// holds a std::optional<TextHash> per text and refuses names it does not know
// (`kOnlyKnownFields`), so a misspelt name is never an update that goes unchecked.
template <RecordType Bases>
void require_texts(const Db& db, std::string_view table, const std::string& id,
                   const Bases& bases) {
  std::apply(
      [&](const auto&... f) {
        ((bases.*(f.member) ? require_text(db, table, f.key, id, *(bases.*(f.member))) : void()),
         ...);
      },
      Bases::fields());
}

}  // namespace wv
