#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> export_commands() { return {}; }

}  // namespace wv
