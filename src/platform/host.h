#pragma once

#include "platform/invocation.h"

namespace wv {

// What every host offers: its loop, and the framework operations of the page (window buttons,
// the open dialog). Commands, the database and the plug-in server know nothing of hosts.
class Host {
 public:
  virtual ~Host() = default;

  // Runs the host's loop; answers the process exit code.
  virtual int run() = 0;

  // Serves one allowed framework operation ("plugin:window|minimize", ...).
  virtual void framework_operation(const Invocation& call) = 0;
};

}  // namespace wv
