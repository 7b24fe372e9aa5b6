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

// Throws `text_changed` unless the column of the row holds the text with that hash.
void require_text(const Db& db, std::string_view table, std::string_view column,
                  const std::string& id, const std::string& hash);

// Checks every text the bases name, each field being the column of that name.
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
