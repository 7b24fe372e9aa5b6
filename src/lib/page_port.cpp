#include "lib/page_port.h"

#include <charconv>
#include <string>

#include "lib/files.h"
#include "lib/folder.h"

namespace wv {
namespace {
constexpr const char* kPagePortName = "page_port";
}  // namespace

std::filesystem::path page_port_file(const std::filesystem::path& data_dir) {
  return data_dir / kPagePortName;
}

std::optional<std::uint16_t> read_page_port(const std::filesystem::path& data_dir) {
  const auto text = read_file(page_port_file(data_dir));
  if (!text) return std::nullopt;
  std::uint16_t port = 0;
  const char* end = text->data() + text->size();
  const auto [rest, ec] = std::from_chars(text->data(), end, port);
  if (ec != std::errc() || rest != end || port == 0) return std::nullopt;
  return port;
}

void write_page_port(const std::filesystem::path& data_dir, std::uint16_t port) {
  Folder::open(data_dir).write(kPagePortName, std::to_string(port));
}

}  // namespace wv
