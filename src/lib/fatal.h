#pragma once

#include <string_view>

namespace wv {

// Writes "<message>: <detail>" to standard error and ends the process with status 1.
[[noreturn]] void fatal(std::string_view message, std::string_view detail);

// Writes one whole line to standard error.
void log_line(std::string_view line);

}  // namespace wv
