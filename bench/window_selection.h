#pragma once

#include <string>

#include "lib/json.h"

namespace wv {

// The display's selections as the other programs on it see them: {"selection": "PRIMARY" or
// "CLIPBOARD"} answers the text it holds (null for none), and with "text" the driver takes the
// selection and holds that text in it; with "apart": true, through a connection of its own, as
// another program on the display would. Answers {"value": ...} or {"error": "..."}.
json selection_request(const json& request);

}  // namespace wv
