#pragma once

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "lib/db_state.h"
#include "platform/app.h"

namespace wv {

// What the route handlers share: the application (for events) and the server's connection.
struct ServerState {
  App* app;
  std::shared_ptr<ServerDb> db;
};

// The plug-in's server on 127.0.0.1.
class PluginServer {
 public:
  explicit PluginServer(ServerState state);

  // Binds 127.0.0.1:<port>; answers the system's reason when that fails.
  std::optional<std::string> bind(std::uint16_t port);
  // Serves until stop(); false when serving failed.
  bool serve() { return server_.listen_after_bind(); }
  void stop() { server_.stop(); }

 private:
  ServerState state_;
  httplib::Server server_;
};

// Binds and serves for the life of the process; a failure to bind or to serve ends it.
void start_http_server(ServerState state, std::uint16_t port);

}  // namespace wv
