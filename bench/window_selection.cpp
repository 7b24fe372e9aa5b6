#include "window_selection.h"

#include <gtk/gtk.h>

namespace wv {
namespace {

// A second connection to the display: to the display, a program apart from the window's.
GdkDisplay* display_apart() {
  static GdkDisplay* display = gdk_display_open(gdk_display_get_name(gdk_display_get_default()));
  return display;
}

}  // namespace

json selection_request(const json& request) {
  const auto& name = request["selection"];
  if (!name.is_string()) return {{"error", "\"selection\" is PRIMARY or CLIPBOARD"}};
  GdkAtom atom = GDK_NONE;
  if (name.get<std::string>() == "PRIMARY") atom = GDK_SELECTION_PRIMARY;
  if (name.get<std::string>() == "CLIPBOARD") atom = GDK_SELECTION_CLIPBOARD;
  if (atom == GDK_NONE) return {{"error", "\"selection\" is PRIMARY or CLIPBOARD"}};
  const auto apart = request.value("apart", json(false));
  if (!apart.is_boolean()) return {{"error", "\"apart\" is true or false"}};
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(
      apart.get<bool>() ? display_apart() : gdk_display_get_default(), atom);
  if (request.contains("text")) {
    if (!request["text"].is_string()) return {{"error", "\"text\" is a text"}};
    const auto& text = request["text"].get_ref<const std::string&>();
    gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
    return {{"value", true}};
  }
  // Asks the selection's owner over the display, this process included, and waits for its answer.
  gchar* text = gtk_clipboard_wait_for_text(clipboard);
  json value = text ? json(std::string(text)) : json();
  g_free(text);
  return {{"value", value}};
}

}  // namespace wv
