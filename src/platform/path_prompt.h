#pragma once

#include <string_view>

#include "lib/json.h"
#include "platform/invocation.h"
#include "platform/open_dialog_options.h"

namespace wv {

// Without a window there is no system dialog: the page asks for the path in a prompt of its
// own and sends it with the dialog's options as "path". The path counts when it is absolute and
// names what the dialog asks for: an existing folder, or an existing file that matches one of
// the filters (any file without filters). Answers it without a trailing separator, in a list
// when `multiple` is set; throws Error with the reason the user sees in the prompt otherwise.
ojson check_prompted_path(const OpenDialogOptions& options, std::string_view path);

// Serves "plugin:dialog|open" for the browser host: no "path" (or null) is a cancelled dialog
// and answers null.
void answer_path_prompt(const Invocation& call);

}  // namespace wv
