#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace wv {

inline constexpr std::uint16_t DEFAULT_SERVER_PORT = 7823;

// The port the plug-in server was started with, which it keeps until the program ends; managed
// state, so the settings can tell it from a port saved since for the next start.
struct ListeningPort {
  std::uint16_t port;
};

// The "server_port" of a config.json text, or DEFAULT_SERVER_PORT when the text does not hold
// a whole number from 1024 to 65535 there.
std::uint16_t server_port_from_text(std::string_view text);

// Reads config.json in the data directory; any failure gives DEFAULT_SERVER_PORT.
std::uint16_t read_server_port(const std::filesystem::path& data_dir);

}  // namespace wv
