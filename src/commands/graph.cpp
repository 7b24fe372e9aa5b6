#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> graph_commands() { return {}; }

}  // namespace wv
