#pragma once

// A loopback stand-in for a local Ollama server at its default settings: it answers
// POST /api/chat, and refuses with 403 a request (or preflight) whose Origin is outside the
// server's default allow-list. Its own file keeps cpp-httplib apart from the X11 headers,
// whose macros clash with its names.

#include <memory>
#include <string_view>

namespace wv::test {

bool ollama_allows_origin(std::string_view origin);

class OllamaStandIn {
 public:
  OllamaStandIn();
  ~OllamaStandIn();
  OllamaStandIn(const OllamaStandIn&) = delete;
  OllamaStandIn& operator=(const OllamaStandIn&) = delete;

  int port() const;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

}  // namespace wv::test
