#pragma once

#include "platform/invocation.h"

struct _GtkWindow;

namespace wv {

// Shows the system's open dialog over the window without waiting for it. The call's
// {"options": {directory, multiple, title, filters: [{name, extensions}]}} pick a folder or
// files; it answers the chosen path (a list with `multiple`), or null when cancelled.
void show_open_dialog(_GtkWindow* parent, const Invocation& call);

}  // namespace wv
