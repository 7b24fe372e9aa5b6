#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> variable_commands() { return {}; }

}  // namespace wv
