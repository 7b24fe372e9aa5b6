#include "window_pointer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace wv {
namespace {

struct EventFree {
  void operator()(GdkEvent* event) const { gdk_event_free(event); }
};

struct Pointer {
  GdkEventType type = GDK_NOTHING;
  double x = 0;
  double y = 0;
  bool shift = false;
  int count = 1;
  int dy = 0;
  unsigned button = 1;
};

std::string parse(const json& event, Pointer& pointer) {
  if (!event.is_object() || !event.contains("type") || !event.contains("x") ||
      !event.contains("y")) {
    return "a pointer event has a type, x and y";
  }
  const auto type = event["type"].get<std::string>();
  pointer.x = event["x"].get<double>();
  pointer.y = event["y"].get<double>();
  pointer.shift = event.value("shift", false);
  pointer.count = event.value("count", 1);
  pointer.dy = event.value("dy", 0);
  pointer.button = event.value("button", 1u);
  if (pointer.button < 1 || pointer.button > 3) return "a pointer's button is 1, 2 or 3";
  if (type == "move") {
    pointer.type = GDK_MOTION_NOTIFY;
  } else if (type == "press") {
    pointer.type = pointer.count == 3   ? GDK_3BUTTON_PRESS
                   : pointer.count == 2 ? GDK_2BUTTON_PRESS
                                        : GDK_BUTTON_PRESS;
  } else if (type == "release") {
    pointer.type = GDK_BUTTON_RELEASE;
  } else if (type == "scroll") {
    pointer.type = GDK_SCROLL;
  } else {
    return "no pointer event is named \"" + type + "\"";
  }
  return {};
}

// What a button held and Shift add to an event's state.
guint state_of(const Pointer& pointer, bool held) {
  return (pointer.shift ? GDK_SHIFT_MASK : 0) |
         (held ? GDK_BUTTON1_MASK << (pointer.button - 1) : 0);
}

// The clock of the events: the view counts a press as a double click by the time since the last.
guint32 now() { return static_cast<guint32>(g_get_monotonic_time() / 1000); }

// The fields every kind of pointer event has, at the pointer's place in the window.
template <typename Event>
void place(Event& event, GdkWindow* window, const Pointer& pointer, bool held) {
  event.window = GDK_WINDOW(g_object_ref(window));
  event.time = now();
  event.x = pointer.x;
  event.y = pointer.y;
  event.state = state_of(pointer, held);
}

void send(GdkWindow* window, GdkDevice* device, const Pointer& pointer, bool& held) {
  std::unique_ptr<GdkEvent, EventFree> event(gdk_event_new(pointer.type));
  switch (pointer.type) {
    case GDK_MOTION_NOTIFY:
      place(event->motion, window, pointer, held);
      break;
    case GDK_SCROLL:
      place(event->scroll, window, pointer, held);
      event->scroll.direction = pointer.dy < 0 ? GDK_SCROLL_UP : GDK_SCROLL_DOWN;
      break;
    default:
      place(event->button, window, pointer, held);
      event->button.button = pointer.button;
      held = pointer.type != GDK_BUTTON_RELEASE;
      break;
  }
  gdk_event_set_device(event.get(), device);
  gtk_main_do_event(event.get());
}

void give_through_gtk(GdkWindow* window, const std::vector<Pointer>& pointers) {
  GdkDevice* device =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  bool held = false;
  for (const auto& pointer : pointers) {
    // A double or triple click is the presses and releases before it, then its own press.
    if (pointer.type == GDK_2BUTTON_PRESS || pointer.type == GDK_3BUTTON_PRESS) {
      Pointer single = pointer;
      single.type = GDK_BUTTON_PRESS;
      send(window, device, single, held);
    }
    send(window, device, pointer, held);
  }
}

// The display's pointer goes to the place on the screen, then presses or turns the wheel there;
// Shift is held around it.
void fake(Display* display, int x, int y, const Pointer& pointer) {
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  if (pointer.shift) XTestFakeKeyEvent(display, shift, True, CurrentTime);
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  if (pointer.type == GDK_SCROLL) {
    const unsigned wheel = pointer.dy < 0 ? Button4 : Button5;
    XTestFakeButtonEvent(display, wheel, True, CurrentTime);
    XTestFakeButtonEvent(display, wheel, False, CurrentTime);
  } else if (pointer.type != GDK_MOTION_NOTIFY) {
    XTestFakeButtonEvent(display, pointer.button, pointer.type != GDK_BUTTON_RELEASE, CurrentTime);
  }
  if (pointer.shift) XTestFakeKeyEvent(display, shift, False, CurrentTime);
}

constexpr const char* kMark = "_WIREVANE_POINTER_MARK";

gboolean on_property(GtkWidget*, GdkEventProperty* event, gpointer seen) {
  if (event->atom == gdk_atom_intern_static_string(kMark)) *static_cast<bool*>(seen) = true;
  return FALSE;
}

// The display hands a client its events in the order it made them: once GTK has dispatched the
// change of a property made after the pointer's events, it has dispatched those too, a motion it
// held back for the next frame included.
void until_dispatched(GtkWidget* toplevel, Display* display) {
  GdkWindow* window = gtk_widget_get_window(toplevel);
  gdk_window_set_events(
      window, static_cast<GdkEventMask>(gdk_window_get_events(window) | GDK_PROPERTY_CHANGE_MASK));
  bool seen = false;
  const gulong handler =
      g_signal_connect(toplevel, "property-notify-event", G_CALLBACK(on_property), &seen);
  const Atom mark = gdk_x11_atom_to_xatom_for_display(gdk_window_get_display(window),
                                                      gdk_atom_intern_static_string(kMark));
  XChangeProperty(display, GDK_WINDOW_XID(window), mark, XA_INTEGER, 8, PropModeReplace, nullptr,
                  0);
  XFlush(display);
  while (!seen) g_main_context_iteration(nullptr, TRUE);
  g_signal_handler_disconnect(toplevel, handler);
}

std::string give_through_display(GtkWidget* widget, GdkWindow* window,
                                 const std::vector<Pointer>& pointers) {
  GdkDisplay* gdk_display = gdk_window_get_display(window);
  if (!GDK_IS_X11_DISPLAY(gdk_display)) return "the display's pointer needs an X display";
  // GTK's own connection, so that the server takes the pointer's events and the mark in order.
  Display* display = gdk_x11_display_get_xdisplay(gdk_display);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    return "the display has no XTest";
  }
  gint left = 0, top = 0;
  gdk_window_get_origin(window, &left, &top);
  const auto on_screen = [&](const Pointer& pointer) {
    return std::pair{left + static_cast<int>(std::lround(pointer.x)),
                     top + static_cast<int>(std::lround(pointer.y))};
  };
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  for (size_t i = 0; i < pointers.size(); i++) {
    const auto [x, y] = on_screen(pointers[i]);
    // GTK merges motions that wait together into the last: the pointer moves on only once GTK has
    // dispatched what came before. Presses in one place go together, as a double click's do.
    if (i > 0 && on_screen(pointers[i - 1]) != std::pair{x, y}) until_dispatched(toplevel, display);
    fake(display, x, y, pointers[i]);
  }
  until_dispatched(toplevel, display);
  return {};
}

}  // namespace

std::string pointer_events(GtkWidget* widget, const json& events, PointerSource source) {
  if (!events.is_array()) return "pointer events are a list";
  std::vector<Pointer> pointers(events.size());
  for (size_t i = 0; i < events.size(); i++) {
    try {
      if (auto error = parse(events[i], pointers[i]); !error.empty()) return error;
    } catch (const std::exception& e) {
      return std::string("an unreadable pointer event: ") + e.what();
    }
  }
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return "the window is not shown";
  if (source == PointerSource::display) return give_through_display(widget, window, pointers);
  give_through_gtk(window, pointers);
  return {};
}

}  // namespace wv
