#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> cpp_commands() { return {}; }

}  // namespace wv
