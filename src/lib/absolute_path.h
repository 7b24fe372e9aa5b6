#pragma once

#include <filesystem>
#include <string>

#include "lib/json.h"

namespace wv {

// A path argument of a command that reads or writes there. Only an absolute path is one: a
// relative or empty path would name a place under whatever folder the program was started in.
struct AbsolutePath {
  std::string text;

  std::filesystem::path path() const { return text; }
};

template <>
struct Reader<AbsolutePath> {
  static AbsolutePath read(const json& v) {
    std::string text = read_json<std::string>(v);
    if (!std::filesystem::path(text).is_absolute()) invalid_value(v, "an absolute path");
    return {std::move(text)};
  }
};

}  // namespace wv
