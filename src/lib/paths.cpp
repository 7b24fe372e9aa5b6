/*
 * Resolves the program's data, webview-profile and config directories under the XDG base
 * directories, and creates directories open to their owner only.
 */
#include "lib/paths.h"

#include <cstdlib>
#include <system_error>

#include "lib/error.h"

namespace wv {
namespace {

std::filesystem::path xdg_base(const char* variable, const char* fallback) {
  // An unset, empty or relative value falls back to HOME plus the fallback, for example
  // HOME/.config.
  if (const char* value = std::getenv(variable); value && *value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw Error("could not resolve the home directory: HOME is not set");
  return std::filesystem::path(home) / fallback;
}

}  // namespace

std::filesystem::path data_directory() {
  return xdg_base("XDG_DATA_HOME", ".local/share") / kIdentifier;
}

std::filesystem::path webview_profile_directory() {
  return xdg_base("XDG_DATA_HOME", ".local/share") / (std::string(kIdentifier) + ".webview");
}

std::filesystem::path config_directory() {
  return xdg_base("XDG_CONFIG_HOME", ".config") / kIdentifier;
}

void create_private_directory(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw Error(ec.message() + " (os error " + std::to_string(ec.value()) + ")");
  // Replace sets mode 0700 on the last directory only. Parents made on the way keep their default
  // mode.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
}

}  // namespace wv
