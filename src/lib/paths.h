#pragma once

#include <filesystem>

namespace wv {

inline constexpr const char* kIdentifier = "com.wirevane.app";

// $XDG_DATA_HOME (default ~/.local/share) joined with the identifier. Throws Error when neither
// XDG_DATA_HOME nor HOME is set.
std::filesystem::path data_directory();

// The web-view profile folder, beside the data directory.
std::filesystem::path webview_profile_directory();

// $XDG_CONFIG_HOME (default ~/.config) joined with the identifier.
std::filesystem::path config_directory();

// Creates the directory with its parents; the last one gets mode 0700. Throws Error with the
// system's message.
void create_private_directory(const std::filesystem::path& dir);

}  // namespace wv
