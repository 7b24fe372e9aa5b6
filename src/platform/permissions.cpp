#include "platform/permissions.h"

#include <array>
#include <string_view>

namespace wv {

bool framework_operation_allowed(std::string_view name) {
  // Only what the page uses: the title bar's window buttons, the open dialog, events and the
  // primary selection of a long text.
  static constexpr std::array<std::string_view, 8> kAllowed = {
      "plugin:window|minimize", "plugin:window|toggle_maximize",
      "plugin:window|close",    "plugin:window|start_dragging",
      "plugin:dialog|open",     "plugin:event|listen",
      "plugin:event|unlisten",  "plugin:clipboard|set_primary",
  };
  for (const auto allowed : kAllowed) {
    if (name == allowed) return true;
  }
  return false;
}

}  // namespace wv
