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

// Selects the command by its exact name and runs it: a synchronous one on the calling thread
// (the command thread), an asynchronous one on the worker pool. False for an unknown name.
bool dispatch_command(App& app, Invocation invocation);

// Runs one command to its answer: the result, or the one error text.
void run_command(const Command& command, App& app, const Invocation& invocation);

// The families' command tables.
std::span<const Command> project_commands();

}  // namespace wv
