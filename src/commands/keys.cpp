#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> key_commands() { return {}; }

}  // namespace wv
