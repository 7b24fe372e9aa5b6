#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace wv {

// The key that binds protected secrets to this user: $XDG_CONFIG_HOME/com.wirevane.app/
// protect.key, never inside the data directory, so a copied data folder opens nothing.
std::filesystem::path protection_key_path();

// Seals bytes under this user's key, making the key on first use: the nonce, then the box.
// Throws Error("CryptProtectData failed").
std::string protect(std::string_view clear);

// Opens what protect() sealed. A box sealed under another key, a damaged box or a missing key
// throws Error("CryptUnprotectData failed").
std::string unprotect(std::string_view sealed);

}  // namespace wv
