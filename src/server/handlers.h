#pragma once

#include <httplib.h>

namespace wv {

void handle_ping(const httplib::Request& req, httplib::Response& res);

}  // namespace wv
