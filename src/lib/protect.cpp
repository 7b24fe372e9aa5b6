#include "lib/protect.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>

#include "lib/error.h"
#include "lib/files.h"
#include "lib/paths.h"

namespace wv {
namespace {

// The texts the page has always shown for these failures.
constexpr const char* kProtectFailed = "CryptProtectData failed";
constexpr const char* kUnprotectFailed = "CryptUnprotectData failed";

// The key bytes, wiped when they go out of scope.
struct SecretKey {
  std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes{};
  ~SecretKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

bool sodium_ready() { return sodium_init() >= 0; }

bool read_key(SecretKey& key) {
  auto text = read_file(protection_key_path());
  if (!text) return false;
  const bool fits = text->size() == key.bytes.size();
  if (fits) std::copy(text->begin(), text->end(), key.bytes.begin());
  sodium_memzero(text->data(), text->size());
  return fits;
}

bool make_key(SecretKey& key) {
  randombytes_buf(key.bytes.data(), key.bytes.size());
  try {
    create_private_directory(protection_key_path().parent_path());
    write_whole_file(
        protection_key_path(),
        std::string_view(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size()), 0600,
        WriteMode::only_new);
    return true;
  } catch (const Error&) {
    // Another instance may have made it first: then its key is the one to use.
    return read_key(key);
  }
}

// Reading never makes a key: a box can only open under the key it was sealed with.
bool user_key(SecretKey& key, bool make_if_missing) {
  try {
    return sodium_ready() && (read_key(key) || (make_if_missing && make_key(key)));
  } catch (const Error&) {
    return false;  // no home folder to hold the key
  }
}

}  // namespace

std::filesystem::path protection_key_path() { return config_directory() / "protect.key"; }

std::string protect(std::string_view clear) {
  SecretKey key;
  if (!user_key(key, true)) throw Error(kProtectFailed);
  std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  randombytes_buf(out, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), out,
                        key.bytes.data());
  return sealed;
}

std::string unprotect(std::string_view sealed) {
  constexpr std::size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  SecretKey key;
  if (sealed.size() < kOverhead || !user_key(key, false)) throw Error(kUnprotectFailed);
  const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
  std::string clear(sealed.size() - kOverhead, '\0');
  if (crypto_secretbox_open_easy(
          reinterpret_cast<unsigned char*>(clear.data()), in + crypto_secretbox_NONCEBYTES,
          sealed.size() - crypto_secretbox_NONCEBYTES, in, key.bytes.data()) != 0) {
    throw Error(kUnprotectFailed);
  }
  return clear;
}

}  // namespace wv
