#pragma once

#include <span>
#include <string>

struct _GtkWidget;

namespace wv {

// Presses and releases each key in the widget's window as the keyboard would, one after another:
// a GDK key name ("x", "Return", "BackSpace", "Right") after any of "ctrl+" and "shift+", each
// modifier held down around the key. Answers an empty text, or what was wrong with a key (then
// no key was pressed).
std::string press_keys(_GtkWidget* widget, std::span<const std::string> keys);

}  // namespace wv
