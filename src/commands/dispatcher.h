#pragma once

#include <span>
#include <string_view>

#include "commands/call.h"
#include "platform/app.h"
#include "platform/invocation.h"

namespace wv {

enum class Run { sync, async };

struct Command {
  std::string_view name;
  Run run;
  ojson (*handler)(const Call&);
};

// Selects the command by its exact name and queues it: a synchronous one on the command thread,
// one at a time in arrival order, an asynchronous one on the worker pool. False for an unknown
// name; the command answers through the invocation's reply.
bool dispatch_command(App& app, Invocation invocation);

// Runs one command to its answer: the result, or the one error text.
void run_command(const Command& command, App& app, const Invocation& invocation);

// The families' command tables, one per file.
std::span<const Command> project_commands();
std::span<const Command> blueprint_commands();
std::span<const Command> group_commands();
std::span<const Command> function_commands();
std::span<const Command> graph_commands();
std::span<const Command> variable_commands();
std::span<const Command> plugin_client_commands();
std::span<const Command> key_commands();
std::span<const Command> file_commands();
std::span<const Command> card_commands();
std::span<const Command> design_commands();
std::span<const Command> cpp_commands();
std::span<const Command> export_commands();

}  // namespace wv
