/*
 * Supports command tests with two objects: a uniquely named temporary folder that is removed on
 * destruction, and a fixture that gives an App its own database file in that folder. It runs each
 * command through the dispatcher and blocks until the reply arrives. The folder must exist before
 * the database opens, which holds because dir_ is declared ahead of app_ and state_.
 */
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <random>

#include "commands/dispatcher.h"
#include "lib/database.h"
#include "lib/format.h"

namespace wv::test {

TempDir::TempDir() {
  std::random_device random;
  // The process id keeps parallel test processes apart, and the random number keeps several
  // folders within one process apart.
  path_ = std::filesystem::temp_directory_path() /
          wv::format("wirevane-test-{}-{}", getpid(), random());
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

CommandFixture::CommandFixture()
    : app_(std::make_unique<App>()),
      state_(std::make_shared<DbState>(open_database((dir_.path() / "wirevane.db").string()))) {
  app_->manage(state_);
  app_->set_started();
}

Outcome CommandFixture::invoke(std::string_view name, std::string_view args_json) {
  // Commands answer later, from the command thread or a worker.
  auto answer = std::make_shared<std::promise<Outcome>>();
  std::future<Outcome> outcome = answer->get_future();
  std::vector<KeyPath> repeated;
  json args = parse_json(args_json, repeated);
  Invocation call{std::string(name), std::move(args),
                  [answer](Outcome reply) { answer->set_value(std::move(reply)); },
                  std::move(repeated)};
  // When the name is not dispatched, the not-found outcome is returned at once instead of waiting
  // on the future.
  if (!dispatch_command(*app_, std::move(call))) {
    return {false, wv::format("Command {} not found", name)};
  }
  return outcome.get();
}

json CommandFixture::ok(std::string_view name, std::string_view args_json) {
  const Outcome outcome = invoke(name, args_json);
  EXPECT_TRUE(outcome.ok) << name << ": " << outcome.body;
  return outcome.ok ? parse_json(outcome.body) : json();
}

std::string CommandFixture::error(std::string_view name, std::string_view args_json) {
  const Outcome outcome = invoke(name, args_json);
  EXPECT_FALSE(outcome.ok) << name << " answered " << outcome.body;
  return outcome.ok ? std::string() : outcome.body;
}

}  // namespace wv::test
