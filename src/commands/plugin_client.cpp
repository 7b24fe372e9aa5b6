#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> plugin_client_commands() { return {}; }

}  // namespace wv
