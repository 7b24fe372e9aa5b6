#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace wv {

// The browser host keeps its page's port in the data directory: the page's origin, and with it
// the browser's storage of its settings, stays the same from one start to the next.

// The file that keeps it.
std::filesystem::path page_port_file(const std::filesystem::path& data_dir);

// The port kept there, or nothing when there is none or it is not a port.
std::optional<std::uint16_t> read_page_port(const std::filesystem::path& data_dir);

// Keeps the port for the next start. Throws Error with the system's text.
void write_page_port(const std::filesystem::path& data_dir, std::uint16_t port);

}  // namespace wv
