/*
 * Runs a loopback HTTP server for the tests that answers POST /api/chat with a fixed assistant
 * reply. Before routing, it screens every request that carries an Origin header.
 * ollama_allows_origin holds the list of allowed origins: exact loopback origins without a port,
 * plus prefixes that need something after them. The constructor registers the handlers, binds a
 * free port and listens on a thread of its own. The destructor stops the server and joins that
 * thread.
 */
#include "platform/ollama_standin.h"

#include <httplib.h>

#include <array>
#include <string>
#include <thread>

namespace wv::test {

bool ollama_allows_origin(std::string_view origin) {
  static constexpr std::array<std::string_view, 6> kExact = {
      "http://localhost",  "https://localhost", "http://127.0.0.1",
      "https://127.0.0.1", "http://0.0.0.0",    "https://0.0.0.0"};
  static constexpr std::array<std::string_view, 11> kPrefixes = {"http://localhost:",
                                                                 "https://localhost:",
                                                                 "http://127.0.0.1:",
                                                                 "https://127.0.0.1:",
                                                                 "http://0.0.0.0:",
                                                                 "https://0.0.0.0:",
                                                                 "app://",
                                                                 "file://",
                                                                 "tauri://",
                                                                 "vscode-webview://",
                                                                 "vscode-file://"};
  for (const auto exact : kExact) {
    if (origin == exact) return true;
  }
  for (const auto prefix : kPrefixes) {
    if (origin.size() > prefix.size() && origin.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

struct OllamaStandIn::Server {
  httplib::Server http;
  int port = 0;
  std::thread thread;
};

OllamaStandIn::OllamaStandIn() : server_(std::make_unique<Server>()) {
  auto& http = server_->http;
  http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    // A request without an Origin header goes on to its route untouched.
    if (!req.has_header("Origin")) return httplib::Server::HandlerResponse::Unhandled;
    const std::string origin = req.get_header_value("Origin");
    // A refused origin gets 403 and the request is marked handled, so neither the preflight
    // handler nor the POST handler runs.
    if (!ollama_allows_origin(origin)) {
      res.status = 403;
      return httplib::Server::HandlerResponse::Handled;
    }
    // An allowed origin is echoed back as the allowed one, and the request then goes on to its
    // route.
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "content-type");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http.Options("/api/chat",
               [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  http.Post("/api/chat", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"message":{"role":"assistant","content":"pong"}})", "application/json");
  });
  server_->port = http.bind_to_any_port("127.0.0.1");
  // The socket listens from the bind on, so the page may connect before the loop runs.
  server_->thread = std::thread([&http] { http.listen_after_bind(); });
}

OllamaStandIn::~OllamaStandIn() {
  // stop() makes listen_after_bind return, so the join does not block.
  server_->http.stop();
  server_->thread.join();
}

int OllamaStandIn::port() const { return server_->port; }

}  // namespace wv::test
