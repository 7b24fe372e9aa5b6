#pragma once

#include <memory>

#include "lib/app_config.h"
#include "platform/app.h"
#include "platform/bridge.h"
#include "platform/host.h"

namespace wv {

// The window host lives in a module of its own, loaded only when there is a display: GTK and
// WebKitGTK cost tens of MiB of resident pages the moment they are loaded, which a program that
// serves its page to a browser never needs.
//
// Opens the window through the module beside the program; null, with nothing loaded, when there
// is no display, and null when the module or WebKit does not start.
std::unique_ptr<Host> open_window(App& app, Bridge& bridge, const WindowConfig& config);

// The module's one entry point, by this name.
using OpenWindowEntry = Host* (*)(App& app, Bridge& bridge, const WindowConfig& config);
inline constexpr const char* kOpenWindowEntry = "wirevane_open_window";
inline constexpr const char* kWindowModuleFile = "libwirevane-window.so";

}  // namespace wv
