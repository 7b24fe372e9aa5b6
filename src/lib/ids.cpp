/*
 * Makes row ids. It draws random version-4 UUIDs from a per-thread pool of libsodium random bytes,
 * checks text in that form, and derives version-8 ids by keyed hashing within a scope. libsodium
 * has to be started before use, so the pool starts it on each refill and ScopedIds starts it when
 * it is constructed.
 */
#include "lib/ids.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace wv {
namespace {

void start_sodium() {
  // The static runs sodium_init once per process. If that fails, this call and every later one
  // abort.
  static const bool ready = sodium_init() >= 0;
  if (!ready) {
    std::fputs("libsodium could not start\n", stderr);
    std::abort();
  }
}

// Random bytes are drawn from the system's secure source a page at a time, so a bulk write that
// makes thousands of ids costs one system call per 256 of them rather than several per id.
class RandomPool {
 public:
  void take(unsigned char* out, std::size_t size) {
    // A take that does not fit drops the rest of the page. Sixteen-byte takes fill 4096 bytes
    // exactly, so 256 ids use each page.
    if (used_ + size > bytes_.size()) refill();
    std::copy_n(bytes_.data() + used_, size, out);
    // Handed-out bytes are not kept.
    sodium_memzero(bytes_.data() + used_, size);
    used_ += size;
  }

 private:
  void refill() {
    start_sodium();
    randombytes_buf(bytes_.data(), bytes_.size());
    used_ = 0;
  }

  std::array<unsigned char, 4096> bytes_{};
  // Starting as full makes the first take refill.
  std::size_t used_ = sizeof bytes_;
};

// Sixteen bytes as a hyphenated UUID of the given version, RFC 4122 variant.
std::string uuid_text(unsigned char (&raw)[16], unsigned version) {
  // The version goes in the high nibble of byte 6, so for version 4 a byte of 0xA7 becomes 0x47.
  raw[6] = static_cast<unsigned char>((raw[6] & 0x0F) | (version << 4));
  // The top two bits become 10, so a byte of 0x3C becomes 0xBC.
  raw[8] = static_cast<unsigned char>((raw[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(36, '-');
  std::size_t at = 0;
  for (std::size_t i = 0; i < sizeof raw; ++i) {
    // Skipping a slot before bytes 4, 6, 8 and 10 leaves the hyphens at text positions 8, 13, 18
    // and 23, which is what is_uuid_text checks.
    if (i == 4 || i == 6 || i == 8 || i == 10) ++at;
    text[at++] = kHex[raw[i] >> 4];
    text[at++] = kHex[raw[i] & 0x0F];
  }
  return text;
}

}  // namespace

std::string new_uuid() {
  // Each thread has its own pool, so takes need no lock.
  thread_local RandomPool pool;
  unsigned char raw[16];
  pool.take(raw, sizeof raw);
  return uuid_text(raw, 4);
}

bool is_uuid_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

ScopedIds::ScopedIds(std::string_view scope) {
  start_sodium();
  std::array<unsigned char, kKeyBytes + kPrefixBytes> seed;
  // The unkeyed hash of the scope fills the key, then the prefix, so the same scope always gives
  // the same pair.
  crypto_generichash(seed.data(), seed.size(), reinterpret_cast<const unsigned char*>(scope.data()),
                     scope.size(), nullptr, 0);
  std::copy_n(seed.begin(), kKeyBytes, key_.begin());
  std::copy_n(seed.begin() + kKeyBytes, kPrefixBytes, prefix_.begin());
}

std::string ScopedIds::of(std::string_view sent) const {
  unsigned char hash[crypto_shorthash_siphashx24_BYTES];
  crypto_shorthash_siphashx24(hash, reinterpret_cast<const unsigned char*>(sent.data()),
                              sent.size(), key_.data());
  unsigned char raw[16];
  std::copy(prefix_.begin(), prefix_.end(), raw);
  // Ten hash bytes follow the six prefix bytes. The version and variant bits then land in hash
  // bytes 6 and 8, which leaves the prefix whole.
  std::copy_n(hash, sizeof raw - kPrefixBytes, raw + kPrefixBytes);
  return uuid_text(raw, 8);
}

std::int64_t now_seconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) {
    std::fputs("system clock is before the Unix epoch\n", stderr);
    std::abort();
  }
  return std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
}

}  // namespace wv
