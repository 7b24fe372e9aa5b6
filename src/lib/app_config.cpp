/*
 * Builds the configuration compiled into the program: product text, the version from
 * WIREVANE_VERSION, the identifier from kIdentifier, and an 800 by 600 undecorated main window
 * with devtools enabled.
 */
#include "lib/app_config.h"

#include "lib/paths.h"

namespace wv {

AppConfig application_config() {
  return AppConfig{
      .product_name = "wirevane",
      .version = WIREVANE_VERSION,
      .identifier = kIdentifier,
      .description = "Wirevane — AI-powered UE5 Blueprint workspace",
      .window = {.label = "main",
                 .title = "wirevane",
                 .url = "index.html",
                 .width = 800,
                 .height = 600,
                 .decorations = false,
                 .devtools = true},
  };
}

}  // namespace wv
