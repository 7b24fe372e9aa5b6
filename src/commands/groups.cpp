#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> group_commands() { return {}; }

}  // namespace wv
