#include "lib/files.h"

#include <gio/gio.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <memory>

#include "commands/dispatcher.h"
#include "lib/absolute_path.h"
#include "lib/utf8.h"

namespace wv {
namespace {

// Far above any source file the page reads, far below the memory of the machine.
constexpr std::size_t kTextFileLimit = 64 * 1024 * 1024;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(void* p) const { g_free(p); }
};

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};

// A path with a NUL in it would name a shorter path once it reaches the system.
// Only addresses for a browser, a mail program or a phone: anything else (file:, a desktop
// file, a custom scheme) could start a local program with the page's choice of arguments.
bool openable_address(std::string_view url) {
  if (url.find('\0') != std::string_view::npos) return false;
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

// Hands an address to the desktop's default handler; answers once the launch has happened.
void launch_default_handler(const std::string& uri) {
  GError* raw = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) return;
  const GErrorPtr error(raw);
  throw Error(error ? error->message : "no application can open " + uri);
}

// Asks the file manager to show the item selected in its folder; false when there is no
// session bus or no file manager that offers the call.
bool show_in_file_manager(const std::string& uri) {
  GError* raw = nullptr;
  const std::unique_ptr<GDBusConnection, GObjectUnref> bus(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr error(raw);
  if (!bus) return false;
  const char* uris[] = {uri.c_str(), nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &raw);
  error.reset(raw);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

// Starts the desktop's folder handler on a folder. Like a file manager asked to show an item,
// it is started whether or not the folder exists; only a handler that cannot start fails.
void open_folder(const std::string& uri) {
  const std::unique_ptr<GAppInfo, GObjectUnref> app(
      g_app_info_get_default_for_type("inode/directory", FALSE));
  if (!app) throw Error("no application can open " + uri);
  GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
  GError* raw = nullptr;
  if (g_app_info_launch_uris(app.get(), &uris, nullptr, &raw)) return;
  const GErrorPtr error(raw);
  throw Error(error ? error->message : "no application can open " + uri);
}

std::string file_uri(const std::filesystem::path& path) {
  GError* raw = nullptr;
  const std::unique_ptr<char, GFree> uri(g_filename_to_uri(path.c_str(), nullptr, &raw));
  const GErrorPtr error(raw);
  if (!uri) throw Error(error ? error->message : "invalid file name");
  return uri.get();
}

ojson read_text_file(const Call& call) {
  const auto path = call.arg<AbsolutePath>("path").text;
  std::string text;
  try {
    refuse_nul(path);
    text = read_regular_file(path, kTextFileLimit);
  } catch (const Error& e) {
    throw Error(wv::format("{}: {}", path, e.message));
  }
  if (!is_valid_utf8(text)) throw Error(wv::format("{}: stream did not contain valid UTF-8", path));
  return text;
}

ojson reveal_in_explorer(const Call& call) {
  const auto path = call.arg<std::string>("path");
  refuse_nul(path);
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  if (ec) throw Error(os_error_text(ec.value()));
  if (show_in_file_manager(file_uri(absolute))) return nullptr;
  open_folder(file_uri(absolute.parent_path()));
  return nullptr;
}

ojson open_url(const Call& call) {
  const auto url = call.arg<std::string>("url");
  if (!openable_address(url)) {
    throw Error("Only http, https, mailto and tel addresses can be opened");
  }
  launch_default_handler(url);
  return nullptr;
}

constexpr std::array kFileCommands = {
    Command{"read_text_file", Run::sync, read_text_file},
    Command{"reveal_in_explorer", Run::sync, reveal_in_explorer},
    Command{"open_url", Run::sync, open_url},
};

}  // namespace

std::span<const Command> file_commands() { return kFileCommands; }

}  // namespace wv
