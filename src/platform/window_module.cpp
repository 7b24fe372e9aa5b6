/*
 * Loads the window module from the running executable's directory and hands the call to its entry
 * point, returning null when no display variable is set or any step fails.
 */
#include "platform/window_module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "lib/fatal.h"
#include "lib/format.h"

namespace wv {
namespace {

bool has_display() {
  // An empty value counts as no display, for X11 and Wayland alike.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<Host> open_window(App& app, Bridge& bridge, const WindowConfig& config) {
  if (!has_display()) return nullptr;
  std::error_code error;
  // Resolving /proc/self/exe finds the module beside the executable whatever the working
  // directory.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return nullptr;
  const std::string path = (program.parent_path() / kWindowModuleFile).string();
  // Never closed: the window's toolkit keeps threads and handlers inside it until the end.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    log_line(wv::format("[Wirevane] window module not loaded: {}", dlerror()));
    return nullptr;
  }
  const auto entry = reinterpret_cast<OpenWindowEntry>(dlsym(module, kOpenWindowEntry));
  if (!entry) return nullptr;
  return std::unique_ptr<Host>(entry(app, bridge, config));
}

}  // namespace wv
