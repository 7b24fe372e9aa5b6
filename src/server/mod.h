#pragma once

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "server/handlers.h"

namespace wv {

// The plug-in's server on 127.0.0.1: the route table, the body limit, the cross-origin headers,
// and the refusal of requests that come from a web page.
class PluginServer {
 public:
  explicit PluginServer(ServerState state);

  // Binds 127.0.0.1:<port>, or a free port for 0; answers the system's reason when that fails.
  std::optional<std::string> bind(std::uint16_t port);
  std::uint16_t port() const { return port_; }
  // Serves until stop(); false when serving failed.
  bool serve() { return server_.listen_after_bind(); }
  void stop() { server_.stop(); }

 private:
  httplib::Server::HandlerResponse screen(const httplib::Request& req, httplib::Response& res);
  bool refused(const httplib::Request& req) const;

  ServerState state_;
  std::uint16_t port_ = 0;
  httplib::Server server_;
};

// Binds and serves for the life of the process; a failure to bind or to serve ends it.
void start_http_server(ServerState state, std::uint16_t port);

}  // namespace wv
