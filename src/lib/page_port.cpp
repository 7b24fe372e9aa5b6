/*
 * Reads and writes the file in the data directory that keeps the page's port. Reading turns each
 * failure, including a thrown Error, into a reason and never throws.
 */
#include "lib/page_port.h"

#include <charconv>
#include <string>
#include <string_view>

#include "lib/error.h"
#include "lib/folder.h"

namespace wv {
namespace {
constexpr const char* kPagePortName = "page_port";
constexpr std::string_view kSpace = " \t\r\n";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::optional<std::uint16_t> port_of(std::string_view text) {
  std::uint16_t port = 0;
  const char* end = text.data() + text.size();
  const auto [rest, ec] = std::from_chars(text.data(), end, port);
  // Trailing characters, zero and values above 65535 all give nothing, so "8080x" and "70000" are
  // both refused.
  if (ec != std::errc() || rest != end || port == 0) return std::nullopt;
  return port;
}
}  // namespace

std::filesystem::path page_port_file(const std::filesystem::path& data_dir) {
  return data_dir / kPagePortName;
}

KeptPagePort read_page_port(const std::filesystem::path& data_dir) {
  try {
    const Folder folder = Folder::open(data_dir);
    // Both members empty means there is no file.
    if (!folder.has(kPagePortName)) return {};
    if (folder.kind(kPagePortName) == Folder::Kind::folder) return {{}, "it is a folder"};
    const auto text = folder.read(kPagePortName);
    // Folder reads neither links nor anything else that is not a regular file.
    if (!text) return {{}, "it is a link or not a regular file"};
    if (const auto port = port_of(trimmed(*text))) return {port, {}};
    return {{}, "it holds no port from 1 to 65535"};
  } catch (const Error& e) {
    return {{}, e.message};
  }
}

void write_page_port(const std::filesystem::path& data_dir, std::uint16_t port) {
  // The number is written bare, and the reader's trimming accepts a newline that an editor may
  // add.
  Folder::open(data_dir).write(kPagePortName, std::to_string(port));
}

}  // namespace wv
