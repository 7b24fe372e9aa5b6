#pragma once

#include <sodium.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace wv {

// A random version-4 UUID in lower-case hyphenated text.
std::string new_uuid();

// Row ids for ids sent from outside, which are unique only within their own scope (the editor
// reuses a node's ids in a duplicated asset or in another project). The same scope and sent id
// always give the same id, and ids of different scopes never meet, so a graph stored under one
// scope cannot take another's rows. Written like a UUID (version 8: made by the program).
class ScopedIds {
 public:
  explicit ScopedIds(std::string_view scope);
  std::string of(std::string_view sent) const;

 private:
  crypto_generichash_state scope_;  // the hash with the scope already taken in
};

// The system clock in whole Unix seconds; a clock before 1970 ends the process.
std::int64_t now_seconds();

}  // namespace wv
