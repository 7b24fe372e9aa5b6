#include "platform/primary_selection_gtk.h"

#include <gtk/gtk.h>

#include <utility>

namespace wv {

PrimarySelection::PrimarySelection()
    : clipboard_(gtk_clipboard_get(GDK_SELECTION_PRIMARY)),
      owner_watch_(
          g_signal_connect(clipboard_, "owner-change", G_CALLBACK(on_owner_change), this)) {}

PrimarySelection::~PrimarySelection() {
  g_signal_handler_disconnect(clipboard_, owner_watch_);
  if (server_) g_signal_handler_disconnect(server_, request_watch_);
}

void PrimarySelection::want(std::optional<std::string> text) {
  left_ = !text;
  if (!text) return;
  text_ = std::move(text);
  watch_requests();
}

// WebKit's write for a selection made elsewhere, or another program's, ends the text left behind.
void PrimarySelection::on_owner_change(GtkClipboard*, void*, void* data) {
  auto& self = *static_cast<PrimarySelection*>(data);
  self.watch_requests();
  if (self.left_) self.text_.reset();
}

// GTK serves every selection of our process, WebKit's among them, from one widget: the owner's.
// The handler runs after GTK's own, which has just filled in WebKit's text.
void PrimarySelection::watch_requests() {
  if (server_) return;
  GdkWindow* owner = gdk_selection_owner_get(GDK_SELECTION_PRIMARY);
  if (!owner || gdk_window_get_window_type(owner) == GDK_WINDOW_FOREIGN) return;
  gpointer widget = nullptr;
  gdk_window_get_user_data(owner, &widget);
  if (!widget) return;
  server_ = GTK_WIDGET(widget);
  request_watch_ = g_signal_connect(server_, "selection-get", G_CALLBACK(on_request), this);
}

void PrimarySelection::on_request(GtkWidget*, GtkSelectionData* data, unsigned, unsigned,
                                  void* self) {
  const auto& text = static_cast<PrimarySelection*>(self)->text_;
  GdkAtom target = gtk_selection_data_get_target(data);
  if (!text || gtk_selection_data_get_selection(data) != GDK_SELECTION_PRIMARY ||
      !gtk_targets_include_text(&target, 1)) {
    return;
  }
  gtk_selection_data_set_text(data, text->data(), static_cast<gint>(text->size()));
}

}  // namespace wv
