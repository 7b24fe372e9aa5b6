#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "lib/db_state.h"
#include "platform/app.h"

namespace wv {

// What the route handlers share: the application (for events) and the server's connection.
struct ServerState {
  App* app;
  std::shared_ptr<ServerDb> db;
};

// A route's answer, apart from the HTTP library: the status, the body and its content type.
struct HttpAnswer {
  int status = 200;
  std::string body;
  std::string content_type;
};

// A decoded query string; a key given twice keeps its last value.
using Query = std::map<std::string, std::string>;

HttpAnswer handle_ping();
HttpAnswer handle_blueprint_post(const ServerState& state, std::string body);
HttpAnswer handle_node_info(const ServerState& state, const Query& query);
HttpAnswer handle_canvas_update(const ServerState& state, std::string body);
HttpAnswer handle_functions_changed(const ServerState& state, std::string body);
HttpAnswer handle_cpp_classes(const ServerState& state, const Query& query);
HttpAnswer handle_cpp_class(const ServerState& state, const Query& query);

}  // namespace wv
