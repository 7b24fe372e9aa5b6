#pragma once

#include "platform/app.h"

namespace wv {

// The process entry's one call; never returns.
[[noreturn]] void run_application();

// Makes the data directory, opens the database twice, reads the server port and starts the
// plug-in server. Runs on the command thread before any command; a failure ends the process.
void setup_app(App& app);

}  // namespace wv
