#include "server/handlers.h"

namespace wv {

void handle_ping(const httplib::Request&, httplib::Response& res) {
  res.set_content(R"({"app":"wirevane","version":"2.0"})", "application/json");
}

}  // namespace wv
