/*
 * Hashes text for the base checks declared in text_bases.h, and compares a stored column against a
 * hash the caller sent.
 */
#include "commands/text_bases.h"

#include <sodium.h>

#include <array>

#include "lib/format.h"

namespace wv {

std::string text_hash(std::string_view text) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  // hex holds 64 digits plus sodium_bin2hex's terminator; the length given drops the terminator.
  return std::string(hex.data(), hex.size() - 1);
}

void require_text(const Db& db, std::string_view table, std::string_view column,
                  const std::string& id, const TextHash& hash) {
  const Statement row = db.one(wv::format("SELECT {} FROM {} WHERE id = ?1", column, table), id);
  // A NULL column hashes as the empty text, matching how a reader hashes an absent text.
  if (text_hash(row.optional_text(0).value_or("")) != hash.hex) throw text_changed(column);
}

}  // namespace wv
