#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> file_commands() { return {}; }

}  // namespace wv
