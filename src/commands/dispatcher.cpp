/*
 * Maps command names to the Command entries of every family, then runs a dispatched command on the
 * command thread or the worker pool. Whatever the handler returns goes to the invocation's
 * resolve, and the error text of what it throws goes to reject.
 */
#include "commands/dispatcher.h"

#include <array>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>

namespace wv {
namespace {

using CommandTable = std::unordered_map<std::string_view, const Command*>;

CommandTable build_table() {
  CommandTable table;
  const std::array families = {project_commands(),       blueprint_commands(), group_commands(),
                               function_commands(),      graph_commands(),     variable_commands(),
                               plugin_client_commands(), key_commands(),       file_commands(),
                               card_commands(),          design_commands(),    cpp_commands(),
                               export_commands()};
  for (const auto family : families) {
    // emplace keeps the first entry for a name, so a later family's duplicate of that name is
    // ignored. The table holds pointers into the families' own tables.
    for (const Command& command : family) table.emplace(command.name, &command);
  }
  return table;
}

const CommandTable& commands() {
  // Built once, on first use; a function-local static is initialized only once even with several
  // threads.
  static const CommandTable table = build_table();
  return table;
}

}  // namespace

// Only Error and std::exception become a reject; any other exception escapes. resolve is called
// outside the try, so a throw from it is not turned into a reject.
void run_command(const Command& command, App& app, const Invocation& invocation) {
  ojson result;
  try {
    result = command.handler(Call(app, invocation));
  } catch (const Error& e) {
    invocation.reject(e.message);
    return;
  } catch (const std::exception& e) {
    invocation.reject(e.what());
    return;
  }
  invocation.resolve(result);
}

bool dispatch_command(App& app, Invocation invocation) {
  const auto it = commands().find(invocation.name);
  if (it == commands().end()) return false;
  const Command& command = *it->second;
  if (command.run == Run::sync) {
    // command and app are captured by reference, so both must outlive the queued work. The
    // invocation is moved into the task.
    app.command_thread().post([&command, &app, invocation = std::move(invocation)] {
      run_command(command, app, invocation);
    });
  } else {
    app.workers().post([&command, &app, invocation = std::move(invocation)] {
      // Only asynchronous commands wait until the app has started.
      app.wait_until_started();
      run_command(command, app, invocation);
    });
  }
  return true;
}

}  // namespace wv
