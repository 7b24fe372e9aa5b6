#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace wv {

// The browser host keeps its page's port in the data directory: the page's origin, and with it
// the browser's storage of its settings, stays the same from one start to the next.

// The file that keeps it.
std::filesystem::path page_port_file(const std::filesystem::path& data_dir);

// What the file holds: a port; nothing when there is no file; or why it holds no port.
struct KeptPagePort {
  std::optional<std::uint16_t> port;
  std::optional<std::string> unreadable;
};

// The port kept there, read with white space around it; a link, a folder or anything else that
// is not a regular file is not read and answers why.
KeptPagePort read_page_port(const std::filesystem::path& data_dir);

// Keeps the port for the next start. Throws Error with the system's text.
void write_page_port(const std::filesystem::path& data_dir, std::uint16_t port);

}  // namespace wv
