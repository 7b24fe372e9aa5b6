#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wv {

// One page file, Brotli-compressed at build time.
struct Asset {
  std::string_view path;  // "/index.html", "/assets/index-abc.js", ...
  std::string_view content_type;
  std::span<const unsigned char> brotli;
};

// The table written by the build (generated source).
std::span<const Asset> embedded_assets();

// The file at that path, or index.html for a path the table does not hold.
const Asset* find_asset(std::string_view path);

std::optional<std::string> decompress(const Asset& asset);

}  // namespace wv
