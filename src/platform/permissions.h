#pragma once

#include <string_view>

namespace wv {

inline constexpr std::string_view kFrameworkPrefix = "plugin:";

// Framework operations ("plugin:<group>|<operation>") that the page may call; every other one
// is refused.
bool framework_operation_allowed(std::string_view name);

}  // namespace wv
