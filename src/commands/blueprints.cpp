#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> blueprint_commands() { return {}; }

}  // namespace wv
