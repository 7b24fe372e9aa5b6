#pragma once

#include <cstdint>
#include <string>

namespace wv {

// A random version-4 UUID in lower-case hyphenated text.
std::string new_uuid();

// The system clock in whole Unix seconds; a clock before 1970 ends the process.
std::int64_t now_seconds();

}  // namespace wv
