#pragma once

#include <string>
#include <string_view>

namespace wv {

// Writes "<message>: <detail>" to standard error and ends the process with status 1.
[[noreturn]] void fatal(std::string_view message, std::string_view detail);

// Writes one whole line to standard error. Control characters in it are written as escapes
// ("\n", "\u{1b}"), so text from outside can neither start a line of its own nor drive the
// terminal.
void log_line(std::string_view line);

// A name or message from outside as it stands in a log line: cut after a few hundred characters,
// with "…" in place of the rest.
std::string log_value(std::string_view text);

}  // namespace wv
