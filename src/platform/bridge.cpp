/*
 * Parses page-call arguments and routes the call. A parse error or an unknown command answers the
 * reply with a failure. A name with the framework prefix goes through the permission check to the
 * host; anything else goes to the dispatcher.
 */
#include "platform/bridge.h"

#include "lib/format.h"
#include "platform/permissions.h"

namespace wv {

void Bridge::handle_invoke(std::string name, std::string_view args_json, Reply reply) {
  json args;
  std::vector<KeyPath> repeated;
  try {
    args = args_json.empty() ? json::object() : parse_json(args_json, repeated);
  } catch (const Error& e) {
    reply({false, e.message});
    return;
  }
  Invocation call{name, std::move(args), reply, std::move(repeated)};

  if (call.name.starts_with(kFrameworkPrefix)) {
    if (!framework_operation_allowed(call.name)) {
      call.reject(wv::format("{} not allowed", call.name));
    } else if (host_) {
      host_->framework_operation(call);
    } else {
      // With no host attached, an allowed framework operation resolves with null.
      call.resolve(nullptr);
    }
    return;
  }

  if (!dispatcher_(app_, std::move(call))) reply({false, wv::format("Command {} not found", name)});
}

}  // namespace wv
