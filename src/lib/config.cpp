#include "lib/config.h"

#include <nlohmann/json.hpp>

#include "lib/files.h"
#include "lib/utf8.h"

namespace wv {

std::uint16_t server_port_from_text(std::string_view text) {
  // nlohmann skips a byte-order mark; the file is not valid JSON with one, so refuse it here.
  if (text.starts_with("\xEF\xBB\xBF")) return DEFAULT_SERVER_PORT;
  const auto value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) return DEFAULT_SERVER_PORT;
  const auto it = value.find("server_port");
  // Only an unsigned integer literal counts: 8080.0 parses as a float and -1 as a signed one.
  if (it == value.end() || !it->is_number_unsigned()) return DEFAULT_SERVER_PORT;
  const auto port = it->get<std::uint64_t>();
  if (port < 1024 || port > 65535) return DEFAULT_SERVER_PORT;
  return static_cast<std::uint16_t>(port);
}

std::uint16_t read_server_port(const std::filesystem::path& data_dir) {
  const auto text = read_file(data_dir / "config.json");
  if (!text || !is_valid_utf8(*text)) return DEFAULT_SERVER_PORT;
  return server_port_from_text(*text);
}

}  // namespace wv
