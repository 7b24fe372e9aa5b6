#include "application.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "commands/dispatcher.h"
#include "lib/app_config.h"
#include "lib/config.h"
#include "lib/database.h"
#include "lib/db_state.h"
#include "lib/fatal.h"
#include "lib/format.h"
#include "lib/page_port.h"
#include "lib/paths.h"
#include "platform/bridge.h"
#include "platform/browser_host.h"
#include "platform/window_module.h"
#include "server/mod.h"

namespace wv {
namespace {

constexpr std::size_t kConfigStack = 8 * 1024 * 1024;

// Builds the configuration on a thread with an 8 MiB stack, as the window toolkits expect of
// the thread that assembles their settings.
AppConfig build_config() {
  AppConfig config{};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kConfigStack);
  pthread_t thread;
  auto body = [](void* out) -> void* {
    *static_cast<AppConfig*>(out) = application_config();
    return nullptr;
  };
  const int rc = pthread_create(&thread, &attr, body, &config);
  pthread_attr_destroy(&attr);
  if (rc != 0) fatal("unable to create thread with 8MiB stack", std::to_string(rc));
  pthread_join(thread, nullptr);
  return config;
}

// Serves the page on the port of its first start, kept in the data directory, whenever that port
// is free, so the page keeps its origin and with it the browser's storage of its settings. A port
// taken for one start is never kept: the next start tries the first one again. The kept port is
// never asked for when it is the plug-in server's: the page binds first and would leave the
// server without its port. The printed address says why it is new when the kept port was taken,
// is the server's or could not be read.
void bind_page(BrowserHost& host) {
  std::optional<std::filesystem::path> dir;
  try {
    dir = data_directory();
    create_private_directory(*dir);
  } catch (const Error&) {
    // Setup meets the same failure and ends the program with its message.
    dir.reset();
  }
  const KeptPagePort kept = dir ? read_page_port(*dir) : KeptPagePort{};
  const std::uint16_t server_port = dir ? read_server_port(*dir) : DEFAULT_SERVER_PORT;
  const bool servers_port = kept.port == server_port;
  if (!host.bind(servers_port ? 0 : kept.port.value_or(0)))
    fatal("failed to start the page server", "no free loopback port");
  const auto port = static_cast<std::uint16_t>(host.port());
  if (dir && !kept.port && !kept.unreadable) {
    try {
      write_page_port(*dir, port);
    } catch (const Error& e) {
      log_line(wv::format("[Wirevane] could not keep the page's port in {}: {}",
                          page_port_file(*dir).string(), e.message));
    }
  }
  std::string line =
      wv::format("[Wirevane] page at http://127.0.0.1:{}/#token={}", port, host.token());
  if (servers_port) {
    line += wv::format(
        " ({} holds port {}, the plug-in server's: the page takes a free port, without its "
        "stored settings, until the file holds another port or is removed)",
        page_port_file(*dir).string(), server_port);
  } else if (kept.port && kept.port != port) {
    line += wv::format(
        " (port {} of the first start is in use: at this new address the page starts without its "
        "stored settings until that port is free again)",
        *kept.port);
  } else if (kept.unreadable) {
    line += wv::format(
        " ({} cannot be read: {}; the page takes a free port, without its stored settings, until "
        "the file holds a port or is removed)",
        page_port_file(*dir).string(), *kept.unreadable);
  }
  log_line(line);
}

}  // namespace

void setup_app(App& app) {
  std::filesystem::path dir;
  try {
    dir = data_directory();
    create_private_directory(dir);
  } catch (const Error& e) {
    fatal("error while running setup", e.message);
  }
  const std::string db_path = (dir / "wirevane.db").string();
  try {
    app.manage(std::make_shared<DbState>(open_database(db_path)));
  } catch (const Error& e) {
    fatal("failed to open database", e.message);
  }
  std::shared_ptr<ServerDb> server_db;
  try {
    server_db = std::make_shared<ServerDb>(open_database(db_path));
  } catch (const Error& e) {
    fatal("failed to open server database", e.message);
  }
  const std::uint16_t port = read_server_port(dir);
  app.manage(std::make_shared<ListeningPort>(port));
  app.workers().post(
      [state = ServerState{&app, server_db}, port] { start_http_server(state, port); });
  app.set_started();
}

void run_application() {
  static App app;
  app.manage(std::make_shared<AppConfig>(build_config()));
  static Bridge bridge(app, dispatch_command);
  // Queued first on the command thread, so no page call runs before setup has ended.
  app.command_thread().post([] { setup_app(app); });
  const AppConfig& config = *app.state<AppConfig>();
  if (auto window = open_window(app, bridge, config.window)) {
    // The plug-in server's thread never ends: leave without joining it, as with a signal.
    const int code = window->run();
    std::fflush(nullptr);
    std::_Exit(code);
  }
  // No display, or WebKit did not start: the page is served to a browser instead.
  static BrowserHost host(app, bridge);
  bridge.set_host(&host);
  bind_page(host);
  std::exit(host.run());
}

}  // namespace wv
