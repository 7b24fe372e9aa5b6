#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace wv {

inline constexpr std::uint16_t DEFAULT_SERVER_PORT = 7823;

// The "server_port" of a config.json text, or DEFAULT_SERVER_PORT when the text does not hold
// a whole number from 1024 to 65535 there.
std::uint16_t server_port_from_text(std::string_view text);

// Reads config.json in the data directory; any failure gives DEFAULT_SERVER_PORT.
std::uint16_t read_server_port(const std::filesystem::path& data_dir);

}  // namespace wv
