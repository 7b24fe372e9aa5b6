#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "platform/app.h"
#include "platform/bridge.h"
#include "platform/host.h"
#include "platform/path_prompt.h"

namespace wv {

// Serves the page to a browser on 127.0.0.1: the embedded assets, page calls as
// POST /ipc/<command> and events as server-sent events on GET /events. Used when no display is
// available and by the end-to-end tests.
class BrowserHost : public Host {
 public:
  BrowserHost(App& app, Bridge& bridge);

  // Binds a free loopback port and makes the access token; false when binding fails.
  bool bind();
  int port() const { return port_; }
  const std::string& token() const { return token_; }

  // Serves until stop(); answers 0.
  int run() override;
  void stop() { server_.stop(); }

  // Window operations have no window here; the open dialog is the page's own path prompt.
  void framework_operation(const Invocation& call) override {
    if (call.name == "plugin:dialog|open") return answer_path_prompt(call);
    call.resolve(nullptr);
  }

 private:
  struct Subscriber {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> queue;
  };

  void routes();
  bool authorized(std::string_view presented) const;
  bool host_allowed(const httplib::Request& req) const;
  void broadcast(std::string_view event, const std::string& payload);
  void serve_events(httplib::Response& res);
  void serve_invoke(const httplib::Request& req, httplib::Response& res);
  static void serve_asset(const httplib::Request& req, httplib::Response& res);

  App& app_;
  Bridge& bridge_;
  httplib::Server server_;
  int port_ = 0;
  std::string token_;
  std::mutex subscribers_mutex_;
  std::list<std::shared_ptr<Subscriber>> subscribers_;
};

}  // namespace wv
