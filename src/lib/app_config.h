/*
 * Fixed configuration types. Every text field is a string_view, so application_config must fill
 * them with text that outlives the returned value.
 */
#pragma once

#include <string_view>

namespace wv {

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  std::string_view url;
  int width;
  int height;
  bool decorations;
  bool devtools;
};

// The configuration compiled into the program.
struct AppConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view description;
  WindowConfig window;
};

AppConfig application_config();

}  // namespace wv
