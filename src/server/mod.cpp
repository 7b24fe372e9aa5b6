#include "server/mod.h"

#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "lib/fatal.h"
#include "lib/format.h"
#include "lib/utf8.h"

namespace wv {
namespace {

constexpr std::size_t kBodyLimit = 50 * 1024 * 1024;
constexpr const char* kVary =
    "origin, access-control-request-method, access-control-request-headers";

using QueryHandler = HttpAnswer (*)(const ServerState&, const Query&);
using BodyHandler = HttpAnswer (*)(const ServerState&, std::string_view);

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

// 0 when a route serves the request; else 404 for a path not in the table and 405 for a listed
// path asked with another method. HEAD is answered as GET without the body.
int unrouted_status(std::string_view method, std::string_view path) {
  bool listed = false;
  for (const Route& route : kRoutes) {
    if (route.path != path) continue;
    listed = true;
    if (route.method == method || (method == "HEAD" && route.method == "GET")) return 0;
  }
  return listed ? 405 : 404;
}

void write(httplib::Response& res, const HttpAnswer& answer) {
  res.status = answer.status;
  if (!answer.content_type.empty()) res.set_content(answer.body, answer.content_type);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding: '+' is a blank and %XX a byte; a broken escape stays as written, and bytes that
// are not UTF-8 read as U+FFFD.
std::string form_decode(std::string_view part) {
  std::string bytes;
  bytes.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < part.size() && hex_digit(part[i + 1]) >= 0 &&
               hex_digit(part[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit(part[i + 1]) * 16 + hex_digit(part[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  return utf8_lossy(bytes);
}

Query decode_query(std::string_view target) {
  Query query;
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return query;
  std::string_view rest = target.substr(mark + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    std::string value =
        eq == std::string_view::npos ? std::string() : form_decode(pair.substr(eq + 1));
    query[form_decode(pair.substr(0, eq))] = std::move(value);
  }
  return query;
}

bool is_chunked(const httplib::Request& req) {
  return strcasecmp(req.get_header_value("Transfer-Encoding").c_str(), "chunked") == 0;
}

// The routes take the body as the bytes that were sent. The library would otherwise split a
// multipart body or unpack a compressed one on its own.
void keep_raw_body(const httplib::Request& req) {
  auto& headers = const_cast<httplib::Headers&>(req.headers);
  headers.erase("Content-Type");
  headers.erase("Content-Encoding");
}

struct Body {
  std::string bytes;
  std::optional<HttpAnswer> refusal;
};

HttpAnswer body_refusal(int status, std::string_view reason) {
  return {status, wv::format("Failed to buffer the request body: {}", reason),
          "text/plain; charset=utf-8"};
}

// The whole body up to the limit, or the server's own answer when it cannot be had.
Body read_body(const httplib::Request& req, httplib::Response& res,
               const httplib::ContentReader& reader) {
  Body body;
  // A request with neither a length nor chunks has no body; the library would wait for the
  // connection to close instead.
  if (!req.has_header("Content-Length") && !is_chunked(req)) return body;
  body.bytes.reserve(
      std::min<std::size_t>(req.get_header_value<std::uint64_t>("Content-Length"), kBodyLimit));
  bool too_long = false;
  const bool read = reader([&](const char* data, std::size_t size) {
    // Chunks past the limit are still read, so the connection stays in step.
    if (too_long || body.bytes.size() + size > kBodyLimit) {
      too_long = true;
      std::string().swap(body.bytes);
      return true;
    }
    body.bytes.append(data, size);
    return true;
  });
  if (too_long || (!read && res.status == 413)) {
    body.refusal = body_refusal(413, "length limit exceeded");
  } else if (!read) {
    body.refusal = body_refusal(400, "error reading a body from connection");
  }
  return body;
}

bool expects_body(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// Another instance on the same port must fail to bind, not share it.
void reuse_address_only(socket_t sock) {
  const int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

PluginServer::PluginServer(ServerState state) : state_(std::move(state)) {
  server_.set_payload_max_length(kBodyLimit);
  server_.set_socket_options(reuse_address_only);
  server_.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return screen(req, res); });
  // Every answer allows any origin; the editor plug-in relies on it.
  server_.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("Vary", kVary);
  });
  for (const Route& route : kRoutes) {
    const std::string path(route.path);
    if (route.on_query) {
      server_.Get(path, [this, handler = route.on_query](const httplib::Request& req,
                                                         httplib::Response& res) {
        write(res, handler(state_, decode_query(req.target)));
      });
    } else {
      server_.Post(
          path, [this, handler = route.on_body](const httplib::Request& req, httplib::Response& res,
                                                const httplib::ContentReader& reader) {
            const Body body = read_body(req, res, reader);
            if (refused(req)) {
              res.status = 403;
              return;
            }
            write(res, body.refusal ? *body.refusal : handler(state_, body.bytes));
          });
    }
  }
  // Other paths and methods that carry a body: it is read and dropped, so the connection stays in
  // step for its next request.
  const auto refuse = [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
    read_body(req, res, reader);
    res.status = refused(req) ? 403 : unrouted_status(req.method, req.path);
  };
  server_.Post(".*", refuse);
  server_.Put(".*", refuse);
  server_.Patch(".*", refuse);
  server_.Delete(".*", refuse);
}

// A request with an Origin comes from a web page in a browser, and a foreign Host from a name
// rebound to this machine: neither may post Blueprints or read sources. The editor plug-in sends
// neither.
bool PluginServer::refused(const httplib::Request& req) const {
  const std::string host = req.get_header_value("Host");
  const std::string port = std::to_string(port_);
  return req.has_header("Origin") || (host != "127.0.0.1:" + port && host != "localhost:" + port);
}

// Runs before any handler. A request that carries a body goes on to the body handlers, which
// read it to its end before they refuse it: left unread, its bytes would be taken for the next
// request on the connection, one that the page wrote without an Origin.
httplib::Server::HandlerResponse PluginServer::screen(const httplib::Request& req,
                                                      httplib::Response& res) {
  using Response = httplib::Server::HandlerResponse;
  if (expects_body(req.method)) {
    keep_raw_body(req);
    return Response::Unhandled;
  }
  if (refused(req)) {
    res.status = 403;
    return Response::Handled;
  }
  if (req.method == "OPTIONS") {
    res.status = 200;
    res.set_header("Access-Control-Allow-Methods", "*");
    res.set_header("Access-Control-Allow-Headers", "*");
    return Response::Handled;
  }
  const int status = unrouted_status(req.method, req.path);
  if (status == 0) return Response::Unhandled;
  res.status = status;
  return Response::Handled;
}

std::optional<std::string> PluginServer::bind(std::uint16_t port) {
  errno = 0;
  if (port == 0) {
    const int bound = server_.bind_to_any_port("127.0.0.1");
    if (bound > 0) {
      port_ = static_cast<std::uint16_t>(bound);
      return std::nullopt;
    }
  } else if (server_.bind_to_port("127.0.0.1", port)) {
    port_ = port;
    return std::nullopt;
  }
  const int code = errno;
  return wv::format("{} (os error {})", std::strerror(code), code);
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
