#include "window_pointer.h"

#include <gtk/gtk.h>

#include <memory>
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
  return (pointer.shift ? GDK_SHIFT_MASK : 0) | (held ? GDK_BUTTON1_MASK : 0);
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
      event->button.button = 1;
      held = pointer.type != GDK_BUTTON_RELEASE;
      break;
  }
  gdk_event_set_device(event.get(), device);
  gtk_main_do_event(event.get());
}

}  // namespace

std::string pointer_events(GtkWidget* widget, const json& events) {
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
  return {};
}

}  // namespace wv
