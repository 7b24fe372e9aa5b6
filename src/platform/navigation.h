#pragma once

#include <string>
#include <string_view>

namespace wv {

// The window's page lives under one stable origin, so its browser storage persists. The "app"
// scheme is among the origins a local Ollama server accepts at its default settings, so the
// page's chat reaches it from the window as it does from the browser host.
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://wirevane";

// The address of a page file: "index.html" -> "app://wirevane/index.html".
std::string app_uri(std::string_view file);

// True for an address of the app's own origin.
bool is_app_uri(std::string_view uri);

// One navigation the web view asks about.
struct NavigationRequest {
  std::string_view uri;
  bool new_window = false;  // target "_blank" and the like
  bool link_click = false;
  unsigned mouse_button = 0;  // 0 none (keyboard), 1 primary, 2 middle, 3 secondary
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool meta = false;
};

enum class NavigationChoice { follow, open_externally, refuse };

// Pages of the app's origin load in place; a link clicked with target "_blank" or with Ctrl or
// Shift held goes to the system opener when it is http, https, mailto or tel; anything else is
// refused, so no foreign page ever runs inside the window.
NavigationChoice decide_navigation(const NavigationRequest& request);

}  // namespace wv
