#pragma once

#include <string>

#include "lib/json.h"

struct _GtkWidget;

namespace wv {

// Gives the widget the pointer's events as the mouse would, one after another, through GTK's own
// dispatch: each a {"type": "move" | "press" | "release" | "scroll", "x", "y"} in the widget's
// pixels, with "shift": true for Shift held, "count": 2 or 3 for a press that is a double or
// triple click, and "dy" (+1 a notch down, -1 up) for a scroll. Answers an empty text, or what
// was wrong with an event (then none was given).
std::string pointer_events(_GtkWidget* widget, const json& events);

}  // namespace wv
