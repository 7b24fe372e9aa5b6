#include "commands/dispatcher.h"

namespace wv {

std::span<const Command> card_commands() { return {}; }

}  // namespace wv
