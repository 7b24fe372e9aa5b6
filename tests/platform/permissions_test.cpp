/*
 * Tests the allow-list of framework operations, both directly and through Bridge. Names must match
 * exactly, so a trailing space, other letter case or a cut-off name is refused. Only allowed
 * operations reach the host's framework_operation.
 */
#include "platform/permissions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/bridge.h"
#include "platform/host.h"

namespace wv {
namespace {

TEST(FrameworkPermissions, AllowsOnlyWhatThePageUses) {
  const char* allowed[] = {
      "plugin:window|minimize", "plugin:window|toggle_maximize",
      "plugin:window|close",    "plugin:window|start_dragging",
      "plugin:dialog|open",     "plugin:event|listen",
      "plugin:event|unlisten",  "plugin:clipboard|set_primary",
  };
  for (const char* name : allowed) EXPECT_TRUE(framework_operation_allowed(name)) << name;

  const char* refused[] = {
      "plugin:dialog|save",
      "plugin:dialog|message",
      "plugin:dialog|ask",
      "plugin:updater|check",
      "plugin:updater|download_and_install",
      "plugin:window|set_size",
      "plugin:window|set_title",
      "plugin:shell|execute",
      "plugin:opener|open_path",
      "plugin:fs|read_file",
      "plugin:clipboard|read_text",
      "plugin:clipboard|write_text",
      "plugin:clipboard|clear",
      "plugin:window|minimize ",
      "plugin:window|MINIMIZE",
      "plugin:window",
      "plugin:",
      "",
  };
  for (const char* name : refused) EXPECT_FALSE(framework_operation_allowed(name)) << name;
}

// Records what reaches the window side.
class RecordingHost : public Host {
 public:
  // run returns at once; the test never runs a window loop.
  int run() override { return 0; }
  void framework_operation(const Invocation& call) override {
    seen.push_back(call.name);
    // Resolving with null reaches the page as the body "null".
    call.resolve(nullptr);
  }
  std::vector<std::string> seen;
};

TEST(FrameworkPermissions, OnlyAllowedOperationsReachTheHost) {
  App app;
  Bridge bridge(app, [](App&, Invocation) { return false; });
  RecordingHost host;
  bridge.set_host(&host);

  struct Case {
    const char* name;
    Outcome outcome;
  };
  const Case cases[] = {
      {"plugin:window|start_dragging", {true, "null"}},
      {"plugin:dialog|save", {false, "plugin:dialog|save not allowed"}},
      {"plugin:updater|check", {false, "plugin:updater|check not allowed"}},
  };
  for (const auto& c : cases) {
    Outcome outcome{};
    // The callback is expected to run before handle_invoke returns; otherwise outcome keeps its
    // default and the comparisons fail.
    bridge.handle_invoke(c.name, "{}", [&](Outcome o) { outcome = std::move(o); });
    EXPECT_EQ(outcome.ok, c.outcome.ok) << c.name;
    EXPECT_EQ(outcome.body, c.outcome.body) << c.name;
  }
  // Refused names never reach the host, so seen holds only the one allowed call.
  EXPECT_EQ(host.seen, std::vector<std::string>{"plugin:window|start_dragging"});
}

}  // namespace
}  // namespace wv
