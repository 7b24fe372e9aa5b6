#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> function_commands() { return {}; }

}  // namespace wv
