#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "lib/json.h"

namespace wv {

// What the page asks of the open dialog, read the same way by both hosts.
struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;

  static constexpr std::string_view kName = "DialogFilter";
  static constexpr auto fields() {
    return std::tuple{field("name", &DialogFilter::name),
                      field("extensions", &DialogFilter::extensions)};
  }
};

struct OpenDialogOptions {
  std::optional<bool> directory;
  std::optional<bool> multiple;
  std::optional<std::string> title;
  std::optional<std::vector<DialogFilter>> filters;

  static constexpr std::string_view kName = "OpenDialogOptions";
  static constexpr auto fields() {
    return std::tuple{field("directory", &OpenDialogOptions::directory),
                      field("multiple", &OpenDialogOptions::multiple),
                      field("title", &OpenDialogOptions::title),
                      field("filters", &OpenDialogOptions::filters)};
  }
};

// The call's "options", absent or null giving every default. Throws Error for a mistyped one.
inline OpenDialogOptions read_dialog_options(const json& args) {
  const auto it = args.find("options");
  if (it == args.end() || it->is_null()) return {};
  return read_json<OpenDialogOptions>(*it);
}

}  // namespace wv
