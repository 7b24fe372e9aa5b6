#include "lib/ids.h"

#include <uuid/uuid.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace wv {

std::string new_uuid() {
  uuid_t raw;
  uuid_generate_random(raw);
  char text[37];
  uuid_unparse_lower(raw, text);
  return text;
}

std::int64_t now_seconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) {
    std::fputs("system clock is before the Unix epoch\n", stderr);
    std::abort();
  }
  return std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
}

}  // namespace wv
