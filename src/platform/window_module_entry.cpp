#include "platform/window_host_gtk.h"
#include "platform/window_module.h"

// Built into the window module only; the program finds it by name.
extern "C" wv::Host* wirevane_open_window(wv::App& app, wv::Bridge& bridge,
                                          const wv::WindowConfig& config) {
  static_assert(std::is_same_v<decltype(&wirevane_open_window), wv::OpenWindowEntry>);
  return wv::WindowHost::open(app, bridge, config).release();
}
