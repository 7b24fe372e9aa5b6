/*
 * Tests the command dispatcher and the Bridge that feeds it, each through a CommandFixture. The
 * dispatcher tests check the exact error text for unknown names and bad arguments, and check that
 * a failed argument check writes nothing. They also check that stray keys are ignored. The Bridge
 * tests hold the DbState mutex so that queued commands pile up, then check the order they finish
 * in. They also cover the allow-list for framework operations, and show that an asynchronous
 * command answers while the command thread is blocked.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/bridge.h"
#include "support/fixture.h"

namespace wv {
namespace {

// One call, given as a command name and its JSON arguments, with the exact error text it must
// produce.
struct ErrorCase {
  const char* name;
  const char* args;
  const char* error;
};

// Names must match exactly: a missing letter, a capital or a trailing space all give "not found".
// With empty arguments, rename_project reports `id` rather than `name`, so keys are checked in
// that order and only the first failure is reported.
TEST(Dispatcher, AnswersOneErrorTextPerFailure) {
  test::CommandFixture f;
  const ErrorCase cases[] = {
      {"list_project", "{}", "Command list_project not found"},
      {"List_projects", "{}", "Command List_projects not found"},
      {"list_projects ", "{}", "Command list_projects  not found"},
      {"rename_project", R"({"id": "x"})",
       "invalid args `name` for command `rename_project`: command rename_project missing required "
       "key name"},
      {"rename_project", "{}",
       "invalid args `id` for command `rename_project`: command rename_project missing required "
       "key "
       "id"},
      {"get_project", R"({"id": 5})",
       "invalid args `id` for command `get_project`: invalid type: integer `5`, expected a string"},
      {"get_project", R"({"id": null})",
       "invalid args `id` for command `get_project`: invalid type: null, expected a string"},
      {"get_project", R"({"id": "none"})", "Project not found: Query returned no rows"},
      {"create_project", R"({"input": "x"})",
       "invalid args `input` for command `create_project`: invalid type: string \"x\", expected "
       "struct CreateProjectInput"},
      {"create_project", R"({"input": ["only"]})",
       "invalid args `input` for command `create_project`: invalid length 1, expected struct "
       "CreateProjectInput with 2 elements"},
      {"create_project", R"({"input": {"name": "a"}})",
       "invalid args `input` for command `create_project`: missing field `directory`"},
      {"create_project", R"({"input": {"name": "a", "directory": "b", "name": "c"}})",
       "invalid args `input` for command `create_project`: duplicate field `name`"},
  };
  // Streaming name and args after the check tells which case failed, since some names repeat.
  for (const auto& c : cases) EXPECT_EQ(f.error(c.name, c.args), c.error) << c.name << c.args;
}

TEST(Dispatcher, AnArgumentErrorWritesNothing) {
  test::CommandFixture f;
  const auto project = f.ok("create_project", R"({"input": {"name": "A", "directory": "A"}})");
  // Only the id is given, so the rename fails on the missing `name`; the returned text is not
  // needed.
  f.error("rename_project", wv::format(R"({{"id": "{}"}})", project["id"].get<std::string>()));
  // The name is still "A", so the argument check fails before anything is written.
  EXPECT_EQ(f.ok("list_projects")[0]["name"], "A");
}

TEST(Dispatcher, IgnoresStrayKeysAndAnswersNull) {
  test::CommandFixture f;
  // The input is a two-element array that fills name and directory by position; the extra
  // top-level "state" key is ignored.
  const auto project = f.ok("create_project", R"({"input": ["A", "A"], "state": 1})");
  const auto renamed =
      f.invoke("rename_project", wv::format(R"({{"id": "{}", "name": "B", "state": {{}}}})",
                                            project["id"].get<std::string>()));
  EXPECT_TRUE(renamed.ok);
  EXPECT_EQ(renamed.body, "null");
}

TEST(Bridge, RunsCommandsInArrivalOrder) {
  test::CommandFixture f;
  Bridge bridge(f.app(), dispatch_command);
  std::unique_lock held(f.app().state<DbState>()->mutex);  // the first command waits here

  std::mutex mutex;
  std::vector<std::string> answered;
  std::vector<std::future<void>> done;
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back(wv::format("p{}", i));
  // The last one repeats the first name: only arrival order decides which of the two fails.
  names.push_back("p0");
  for (const auto& name : names) {
    // The promise is shared so the callback's copy keeps it alive after this loop iteration ends.
    auto promise = std::make_shared<std::promise<void>>();
    done.push_back(promise->get_future());
    bridge.handle_invoke("create_project", wv::format(R"({{"input": ["{}", "{}"]}})", name, name),
                         [&, name, promise](Outcome o) {
                           std::lock_guard lock(mutex);
                           answered.push_back(o.ok ? name : "failed " + name);
                           promise->set_value();
                         });
  }
  // All 21 commands are queued before any can run, so only the order they arrived in decides how
  // they finish.
  held.unlock();
  for (auto& d : done) d.get();

  // Expected order: p0 to p19 succeed, then the repeated p0 fails last.
  std::vector<std::string> expected(names.begin(), names.end() - 1);
  expected.push_back("failed p0");
  EXPECT_EQ(answered, expected);
  // Reading the rows by rowid checks that inserts happened in arrival order and that the failed
  // duplicate added no row.
  Statement rows = f.db().prepare("SELECT name FROM projects ORDER BY rowid");
  std::vector<std::string> stored;
  while (rows.step()) stored.push_back(rows.text(0));
  EXPECT_EQ(stored, std::vector<std::string>(names.begin(), names.end() - 1));
}

TEST(Bridge, RefusesFrameworkOperationsOutsideTheAllowList) {
  App app;
  // The dispatcher returns false for every call, so each answer below comes from the Bridge alone.
  Bridge bridge(app, [](App&, Invocation) { return false; });
  struct Case {
    const char* name;
    bool ok;
    const char* body;
  };
  const Case cases[] = {
      {"plugin:window|minimize", true, "null"},
      {"plugin:dialog|open", true, "null"},
      {"plugin:dialog|save", false, "plugin:dialog|save not allowed"},
      {"plugin:updater|check", false, "plugin:updater|check not allowed"},
      {"plugin:window|set_title", false, "plugin:window|set_title not allowed"},
      {"unknown_command", false, "Command unknown_command not found"},
  };
  for (const auto& c : cases) {
    std::promise<Outcome> promise;
    bridge.handle_invoke(c.name, "{}", [&](Outcome o) { promise.set_value(std::move(o)); });
    // Each case is awaited before the next is sent, so the answers cannot mix.
    const Outcome outcome = promise.get_future().get();
    EXPECT_EQ(outcome.ok, c.ok) << c.name;
    EXPECT_EQ(outcome.body, c.body) << c.name;
  }
}

}  // namespace
}  // namespace wv

namespace wv {
namespace {

TEST(Bridge, AsynchronousCommandsAnswerWhileTheCommandThreadIsBusy) {
  test::CommandFixture f;
  Bridge bridge(f.app(), dispatch_command);
  auto state = f.app().state<DbState>();
  std::unique_lock held(state->mutex);  // list_projects now waits on the command thread

  std::promise<Outcome> listed;
  bridge.handle_invoke("list_projects", "{}", [&](Outcome o) { listed.set_value(std::move(o)); });
  std::promise<Outcome> pinged;
  // Port 9 on loopback: nothing listens, the answer is false at once.
  bridge.handle_invoke("ping_ue5_plugin", R"({"port": 9})",
                       [&](Outcome o) { pinged.set_value(std::move(o)); });

  // The ping answers even though list_projects is still blocked on the held mutex, so it does not
  // wait behind the command thread.
  const Outcome ping = pinged.get_future().get();
  EXPECT_TRUE(ping.ok);
  EXPECT_EQ(ping.body, "false");
  auto list = listed.get_future();
  // A zero-length wait confirms the list is still pending at this point.
  EXPECT_EQ(list.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  held.unlock();
  // Once the mutex is released the list finishes; the fixture has no projects, so the answer is an
  // empty array.
  EXPECT_EQ(list.get().body, "[]");
}

}  // namespace
}  // namespace wv
