#pragma once

#include <string>

#include "lib/json.h"

struct _GtkWidget;

namespace wv {

// Where the pointer's events come from. GTK: each is made as a GDK event and handed to the widget
// through GTK's own dispatch. The display: the X server's own pointer moves and presses through
// XTest, as a mouse's would, so that what follows that pointer (a drag and drop through GTK's drag
// machinery) sees them too; the display counts double and triple clicks by their time and place.
enum class PointerSource { gtk, display };

// Gives the widget the pointer's events as the mouse would, one after another: each a
// {"type": "move" | "press" | "release" | "scroll", "x", "y"} in the widget's pixels, with
// "shift": true for Shift held, "count": 2 or 3 for a press that is a double or triple click (from
// GTK), "button": 2 or 3 for the middle or right button (the left one otherwise), and "dy" (+1 a
// notch down, -1 up) for a scroll. Answers once GTK has dispatched them all:
// an empty text, or what was wrong with an event (then none was given).
std::string pointer_events(_GtkWidget* widget, const json& events, PointerSource source);

}  // namespace wv
