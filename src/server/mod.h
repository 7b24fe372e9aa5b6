#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/loopback_server.h"
#include "platform/worker_pool.h"
#include "server/handlers.h"

namespace wv {

// The plug-in's server on 127.0.0.1: the route table, the body limit, the cross-origin headers,
// and the refusal of requests that come from a web page.
class PluginServer : public HttpService {
 public:
  explicit PluginServer(ServerState state);

  // Binds 127.0.0.1:<port>, or a free port for 0; answers the system's reason when that fails.
  std::optional<std::string> bind(std::uint16_t port);
  std::uint16_t port() const { return port_; }
  // Serves until stop(); false when serving failed.
  bool serve() { return server_.serve(); }
  void stop() { server_.stop(); }

  Screening screen(const HttpRequest& head) override;
  void handle(HttpRequest request, Respond respond) override;
  HttpReply body_failure(int status, std::string_view reason) override;
  void finish(HttpReply& reply) override;

 private:
  bool refused(const HttpRequest& head) const;

  ServerState state_;
  std::uint16_t port_ = 0;
  // The routes run here, off the network loop: an ingestion that waits for the database holds
  // one of these threads, never a connection's reads.
  WorkerPool handlers_{4};
  LoopbackServer server_{*this};
};

// Binds and serves for the life of the process; a failure to bind or to serve ends it.
void start_http_server(ServerState state, std::uint16_t port);

}  // namespace wv
