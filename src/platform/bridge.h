#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/app.h"
#include "platform/host.h"
#include "platform/invocation.h"

namespace wv {

// Answers true when the name is a command; the command then replies itself, later. Called on the
// host's thread, so it only queues.
using Dispatcher = std::function<bool(App&, Invocation)>;

// The one entry of page calls, whatever the transport. Commands go to the dispatcher; framework
// operations go to the host after the permission check.
class Bridge {
 public:
  Bridge(App& app, Dispatcher dispatcher) : app_(app), dispatcher_(std::move(dispatcher)) {}

  void set_host(Host* host) { host_ = host; }

  void handle_invoke(std::string name, std::string_view args_json, Reply reply);

 private:
  App& app_;
  Dispatcher dispatcher_;
  Host* host_ = nullptr;
};

}  // namespace wv
