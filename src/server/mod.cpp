#include "server/mod.h"

#include <cerrno>
#include <cstring>

#include "lib/fatal.h"
#include "lib/format.h"
#include "server/handlers.h"

namespace wv {

PluginServer::PluginServer(ServerState state) : state_(std::move(state)) {
  server_.Get("/ping", handle_ping);
}

std::optional<std::string> PluginServer::bind(std::uint16_t port) {
  errno = 0;
  if (server_.bind_to_port("127.0.0.1", port)) return std::nullopt;
  const int code = errno;
  return wv::format("{} (os error {})", std::strerror(code), code);
}

void start_http_server(ServerState state, std::uint16_t port) {
  PluginServer server(std::move(state));
  const std::string address = wv::format("127.0.0.1:{}", port);
  if (const auto reason = server.bind(port))
    fatal(wv::format("failed to bind to {}", address), *reason);
  log_line(wv::format("[Wirevane] HTTP server listening on {}", address));
  if (!server.serve()) fatal("server error", "the listener stopped");
}

}  // namespace wv
