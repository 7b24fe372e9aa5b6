#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> design_commands() { return {}; }

}  // namespace wv
