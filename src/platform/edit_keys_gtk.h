#pragma once

struct _GtkWindow;
struct _WebKitWebView;

namespace wv {

// Gives the view's text boxes the undo and redo keys of a Chromium view: Ctrl+Z undoes,
// Ctrl+Shift+Z and Ctrl+Y redo. Only keys the page left alone (no preventDefault) reach them.
void bind_edit_keys(_GtkWindow* window, _WebKitWebView* view);

}  // namespace wv
