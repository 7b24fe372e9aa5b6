#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "platform/app.h"
#include "platform/bridge.h"
#include "platform/host.h"
#include "platform/loopback_server.h"
#include "platform/path_prompt.h"

namespace wv {

// The header that marks the browser host's answers to page calls and its event stream.
inline constexpr std::string_view kAnswerMark = "X-Wirevane";

// Serves the page to a browser on 127.0.0.1: the embedded assets, page calls as
// POST /ipc/<command> and events as server-sent events on GET /events. Used when no display is
// available and by the end-to-end tests.
class BrowserHost : public Host, public HttpService {
 public:
  BrowserHost(App& app, Bridge& bridge);

  // Binds the wanted loopback port, or a free one when that is taken or none is wanted; false
  // when no port can be bound.
  bool bind(std::uint16_t wanted = 0);
  int port() const { return port_; }
  const std::string& token() const { return token_; }

  // Serves until stop(); answers 0.
  int run() override;
  void stop() { server_.stop(); }

  // Window operations and the primary selection have no window here; the open dialog is the page's
  // own path prompt.
  void framework_operation(const Invocation& call) override {
    if (call.name == "plugin:dialog|open") return answer_path_prompt(call);
    call.resolve(nullptr);
  }

  Screening screen(const HttpRequest& head) override;
  void handle(HttpRequest request, Respond respond) override;
  HttpReply body_failure(int status, std::string_view reason) override;

 private:
  bool host_allowed(const HttpRequest& head) const;
  void broadcast(std::string_view event, const std::string& payload);
  void serve_events(Respond respond);
  void serve_invoke(HttpRequest request, Respond respond);
  static HttpReply serve_asset(const HttpRequest& request);

  App& app_;
  Bridge& bridge_;
  int port_ = 0;
  std::string token_;
  std::mutex subscribers_mutex_;
  std::list<std::shared_ptr<EventStream>> subscribers_;
  LoopbackServer server_{*this};
};

}  // namespace wv
