#pragma once

#include <memory>

#include "lib/app_config.h"
#include "platform/app.h"
#include "platform/bridge.h"
#include "platform/host.h"

struct _GtkWindow;
struct _WebKitWebView;

namespace wv {

// The program's own frameless window: GTK 3 with a WebKitGTK web view that shows the embedded
// page under a custom scheme and reaches the bridge through a script message handler.
class WindowHost : public Host {
 public:
  // Opens the window, becomes the bridge's host and waits until WebKit has put the page into
  // it; null, with nothing left open, when there is no display or WebKit does not start.
  static std::unique_ptr<WindowHost> open(App& app, Bridge& bridge, const WindowConfig& config);

  // Holds the window's state only; open() makes the window.
  WindowHost(App& app, Bridge& bridge);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Runs the window's loop until the window is closed; answers 0.
  int run() override;

  void framework_operation(const Invocation& call) override;

  _GtkWindow* window() const;
  _WebKitWebView* web_view() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace wv
