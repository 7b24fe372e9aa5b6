#include "server/mod.h"

#include <malloc.h>

#include <string_view>

#include "lib/fatal.h"
#include "lib/format.h"

namespace wv {
namespace {

constexpr std::size_t kBodyLimit = 50 * 1024 * 1024;
// How far the allocator grows a heap beyond each request, and how much freed memory it keeps.
constexpr int kHeapStep = 32 * 1024 * 1024;
constexpr const char* kVary =
    "origin, access-control-request-method, access-control-request-headers";

using QueryHandler = HttpAnswer (*)(const ServerState&, const Query&);
// A body handler owns the body, so it can let it go as soon as it is done with it.
using BodyHandler = HttpAnswer (*)(const ServerState&, std::string);

struct Route {
  std::string_view method;
  std::string_view path;
  QueryHandler on_query = nullptr;
  BodyHandler on_body = nullptr;
};

const Route kRoutes[] = {
    {"GET", "/ping", [](const ServerState&, const Query&) { return handle_ping(); }},
    {"POST", "/blueprint", nullptr, handle_blueprint_post},
    {"GET", "/node_info", handle_node_info},
    {"POST", "/canvas_update", nullptr, handle_canvas_update},
    {"POST", "/functions_changed", nullptr, handle_functions_changed},
    {"GET", "/cpp_classes", handle_cpp_classes},
    {"GET", "/cpp_class", handle_cpp_class},
};

// The route that serves the request, or the status for one that none serves: 404 for a path not
// in the table, 405 for a listed path asked with another method. HEAD is answered as GET.
const Route* find_route(std::string_view method, std::string_view path, int& status) {
  bool listed = false;
  for (const Route& route : kRoutes) {
    if (route.path != path) continue;
    listed = true;
    if (route.method == method || (method == "HEAD" && route.method == "GET")) return &route;
  }
  status = listed ? 405 : 404;
  return nullptr;
}

HttpReply reply_of(HttpAnswer answer) {
  HttpReply reply(answer.status, {}, std::move(answer.body));
  if (!answer.content_type.empty()) reply.headers.push_back({"Content-Type", answer.content_type});
  return reply;
}

}  // namespace

// By default the allocator grows each thread's heap a little at a time and hands freed memory
// straight back, so every post paid again, in system calls and page faults, for the memory of the
// one before: a small post about as much as for storing its rows. Heaps now grow in large steps
// and keep up to one step of freed memory; the untouched pages of a step take none. Blocks up to
// half a step come from the heaps too: mapped apart, each megabyte text a command read or wrote was
// faulted in anew, a third of a 13 MB card's list or save.
PluginServer::PluginServer(ServerState state) : state_(std::move(state)) {
  [[maybe_unused]] static const int heap_step =
      mallopt(M_TOP_PAD, kHeapStep) + mallopt(M_MMAP_THRESHOLD, kHeapStep / 2);
}

// A request with an Origin, whatever its value, comes from a web page in a browser, and a foreign
// Host from a name rebound to this machine: neither may post Blueprints or read sources. The
// editor plug-in sends neither.
bool PluginServer::refused(const HttpRequest& head) const {
  const auto host = head.header("Host");
  const std::string port = std::to_string(port_);
  return head.header("Origin") || (host != "127.0.0.1:" + port && host != "localhost:" + port);
}

// Refused before a byte of the body is read: the connection then closes, so the body can never be
// taken for a next request on it.
HttpService::Screening PluginServer::screen(const HttpRequest& head) {
  if (refused(head)) return Screening::refuse(HttpReply::closing(403));
  return Screening::allow(kBodyLimit);
}

void PluginServer::handle(HttpRequest request, Respond respond) {
  if (request.method == "OPTIONS") {
    respond(HttpReply(
        200, {{"Access-Control-Allow-Methods", "*"}, {"Access-Control-Allow-Headers", "*"}}));
    return;
  }
  int status = 0;
  const Route* route = find_route(request.method, request.path(), status);
  if (!route) {
    respond(HttpReply(status));
    return;
  }
  handlers_.post(
      [this, route, request = std::move(request), respond = std::move(respond)]() mutable {
        respond(reply_of(route->on_query ? route->on_query(state_, request.query())
                                         : route->on_body(state_, std::move(request.body))));
        state_.db->checkpoint_if_due();
      });
}

HttpReply PluginServer::body_failure(int status, std::string_view reason) {
  return reply_of({status, wv::format("Failed to buffer the request body: {}", reason),
                   "text/plain; charset=utf-8"});
}

// Every answer allows any origin; the editor plug-in relies on it.
void PluginServer::finish(HttpReply& reply) {
  reply.headers.push_back({"Access-Control-Allow-Origin", "*"});
  reply.headers.push_back({"Vary", kVary});
}

std::optional<std::string> PluginServer::bind(std::uint16_t port) {
  auto failure = server_.bind(port);
  if (!failure) port_ = server_.port();
  return failure;
}

void start_http_server(ServerState state, std::uint16_t port) {
  PluginServer server(std::move(state));
  const std::string address = wv::format("127.0.0.1:{}", port);
  if (const auto reason = server.bind(port)) {
    fatal(wv::format("failed to bind to {}", address), *reason);
  }
  log_line(wv::format("[Wirevane] HTTP server listening on {}", address));
  if (!server.serve()) fatal("server error", "the listener stopped");
}

}  // namespace wv
