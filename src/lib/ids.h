#pragma once

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wv {

// A random version-4 UUID in lower-case hyphenated text.
std::string new_uuid();

// Whether the text is written as new_uuid writes: 36 lower-case hex digits and hyphens, the
// hyphens after digits 8, 12, 16 and 20.
bool is_uuid_text(std::string_view text);

// Row ids for ids sent from outside, which are unique only within their own scope (the editor
// reuses a node's ids in a duplicated asset or in another project). The same scope and sent id
// always give the same id, and ids of different scopes never meet, so a graph stored under one
// scope cannot take another's rows. Written like a UUID (version 8: made by the program).
//
// An id is the scope's own prefix, then the sent id hashed under a key drawn from the scope: a
// scope's rows sit together in every index over these ids, so writing a graph touches a few
// index pages instead of one page per row.
class ScopedIds {
 public:
  explicit ScopedIds(std::string_view scope);
  std::string of(std::string_view sent) const;

 private:
  static constexpr std::size_t kKeyBytes = crypto_shorthash_siphashx24_KEYBYTES;
  static constexpr std::size_t kPrefixBytes = 6;
  std::array<unsigned char, kKeyBytes> key_;
  std::array<unsigned char, kPrefixBytes> prefix_;
};

// The system clock in whole Unix seconds; a clock before 1970 ends the process.
std::int64_t now_seconds();

}  // namespace wv
