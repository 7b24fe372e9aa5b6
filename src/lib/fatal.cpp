#include "lib/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace wv {

void log_line(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

void fatal(std::string_view message, std::string_view detail) {
  std::string line(message);
  line += ": ";
  line += detail;
  log_line(line);
  // Other threads are still running; skip static destructors.
  std::_Exit(1);
}

}  // namespace wv
