/*
 * Turns key names into GDK key events sent through GTK's own dispatch to the widget's window.
 * press_keys parses every name into a Press before sending anything, so one bad name means no key
 * is pressed. press_one then presses each held modifier in order, presses and releases the key,
 * and releases the modifiers in reverse. held_mask gives each event the state of the modifiers
 * already down before it.
 */
#include "window_keys.h"

#include <gtk/gtk.h>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace wv {
namespace {

struct Modifier {
  std::string_view prefix;
  guint keyval;
  GdkModifierType mask;
};

constexpr std::array kModifiers{
    Modifier{"ctrl+", GDK_KEY_Control_L, GDK_CONTROL_MASK},
    Modifier{"shift+", GDK_KEY_Shift_L, GDK_SHIFT_MASK},
};

struct Press {
  std::vector<const Modifier*> held;
  guint keyval = 0;
};

struct EventFree {
  void operator()(GdkEvent* event) const { gdk_event_free(event); }
};

// The loop repeats until a pass strips no prefix, so prefixes can come in any order:
// "shift+ctrl+a" loses "shift+" on the first pass and "ctrl+" on the second, leaving "a" with held
// = [shift, ctrl].
std::string parse(std::string_view text, Press& press) {
  for (bool more = true; more;) {
    more = false;
    for (const auto& modifier : kModifiers) {
      if (text.starts_with(modifier.prefix)) {
        press.held.push_back(&modifier);
        text.remove_prefix(modifier.prefix.size());
        more = true;
      }
    }
  }
  press.keyval = gdk_keyval_from_name(std::string(text).c_str());
  // A name left empty by its prefixes, such as "ctrl+", also fails here.
  if (press.keyval == GDK_KEY_VoidSymbol || press.keyval == 0) {
    return "no key is named \"" + std::string(text) + "\"";
  }
  return {};
}

// Only the first count modifiers count, so the first modifier's own press carries an empty state.
GdkModifierType held_mask(const Press& press, size_t count) {
  int mask = 0;
  for (size_t i = 0; i < count; i++) mask |= press.held[i]->mask;
  return static_cast<GdkModifierType>(mask);
}

// The event goes through GTK's own dispatch, as one from the display would: the window hands it
// to the focused widget, and WebKit treats it as the user's key.
void send(GdkWindow* window, GdkEventType type, guint keyval, GdkModifierType state) {
  GdkDisplay* display = gdk_window_get_display(window);
  GdkKeymapKey* entries = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &entries, &count);
  std::unique_ptr<GdkEvent, EventFree> event(gdk_event_new(type));
  auto& key = event->key;
  key.window = GDK_WINDOW(g_object_ref(window));
  key.send_event = FALSE;
  key.time = GDK_CURRENT_TIME;
  key.state = state;
  key.keyval = keyval;
  // A keyval the keymap has no entry for is sent with keycode 0 and group 0.
  key.hardware_keycode = count > 0 ? entries[0].keycode : 0;
  key.group = count > 0 ? entries[0].group : 0;
  key.is_modifier = keyval == GDK_KEY_Control_L || keyval == GDK_KEY_Shift_L;
  g_free(entries);
  gdk_event_set_device(event.get(), gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  gtk_main_do_event(event.get());
}

void press_one(GdkWindow* window, const Press& press) {
  const size_t held = press.held.size();
  for (size_t i = 0; i < held; i++) {
    send(window, GDK_KEY_PRESS, press.held[i]->keyval, held_mask(press, i));
  }
  GdkModifierType state = held_mask(press, held);
  // With Shift held the keyboard gives a letter's capital.
  guint keyval = state & GDK_SHIFT_MASK ? gdk_keyval_to_upper(press.keyval) : press.keyval;
  send(window, GDK_KEY_PRESS, keyval, state);
  send(window, GDK_KEY_RELEASE, keyval, state);
  // Each modifier's release still carries its own mask, the state just before it goes up.
  for (size_t i = held; i > 0; i--) {
    send(window, GDK_KEY_RELEASE, press.held[i - 1]->keyval, held_mask(press, i));
  }
}

}  // namespace

std::string press_keys(GtkWidget* widget, std::span<const std::string> keys) {
  std::vector<Press> presses(keys.size());
  for (size_t i = 0; i < keys.size(); i++) {
    if (auto error = parse(keys[i], presses[i]); !error.empty()) return error;
  }
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  if (!window) return "the window is not shown";
  // Focus comes first, because the window hands the events to whichever widget has it.
  if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
  for (const auto& press : presses) press_one(window, press);
  return {};
}

}  // namespace wv
