#pragma once

#include <chrono>

namespace wv {

// The longest a send to the plug-in may take, the whole exchange included: 10 seconds. Tests
// shorten it so that a silent plug-in does not hold them up.
void set_send_time_limit(std::chrono::milliseconds limit);

}  // namespace wv
