#include "platform/edit_keys_gtk.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace wv {
namespace {

// The editing command a key stands for, or null. Shift (or Caps Lock) gives a capital letter;
// any other modifier besides Ctrl makes it another key.
const char* editing_command(const GdkEventKey& key) {
  const guint held = key.state & gtk_accelerator_get_default_mod_mask();
  const guint letter = gdk_keyval_to_lower(key.keyval);
  if (held == GDK_CONTROL_MASK && letter == GDK_KEY_z) return WEBKIT_EDITING_COMMAND_UNDO;
  if (held == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && letter == GDK_KEY_z) {
    return WEBKIT_EDITING_COMMAND_REDO;
  }
  if (held == GDK_CONTROL_MASK && letter == GDK_KEY_y) return WEBKIT_EDITING_COMMAND_REDO;
  return nullptr;
}

// Connected after the window's own handling: the web view takes every key first and hands one
// back to the window only once the page has not handled it.
gboolean on_key_press(GtkWidget*, GdkEventKey* key, gpointer view) {
  const char* command = editing_command(*key);
  if (!command) return FALSE;
  webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), command);
  return TRUE;
}

}  // namespace

void bind_edit_keys(GtkWindow* window, WebKitWebView* view) {
  g_signal_connect_after(window, "key-press-event", G_CALLBACK(on_key_press), view);
}

}  // namespace wv
