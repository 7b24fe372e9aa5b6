#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/bridge.h"
#include "support/fixture.h"

namespace wv {
namespace {

struct ErrorCase {
  const char* name;
  const char* args;
  const char* error;
};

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
      {"get_project", R"({"id": "none"})", "Query returned no rows"},
      {"create_project", R"({"input": "x"})",
       "invalid args `input` for command `create_project`: invalid type: string \"x\", expected "
       "struct CreateProjectInput"},
      {"create_project", R"({"input": ["only"]})",
       "invalid args `input` for command `create_project`: invalid length 1, expected struct "
       "CreateProjectInput with 2 elements"},
      {"create_project", R"({"input": {"name": "a"}})",
       "invalid args `input` for command `create_project`: missing field `directory`"},
  };
  for (const auto& c : cases) EXPECT_EQ(f.error(c.name, c.args), c.error) << c.name << c.args;
}

TEST(Dispatcher, AnArgumentErrorWritesNothing) {
  test::CommandFixture f;
  const auto project = f.ok("create_project", R"({"input": {"name": "A", "directory": "A"}})");
  f.error("rename_project", wv::format(R"({{"id": "{}"}})", project["id"].get<std::string>()));
  EXPECT_EQ(f.ok("list_projects")[0]["name"], "A");
}

TEST(Dispatcher, IgnoresStrayKeysAndAnswersNull) {
  test::CommandFixture f;
  const auto project = f.ok("create_project", R"({"input": ["A", "A"], "state": 1})");
  const auto renamed =
      f.invoke("rename_project", wv::format(R"({{"id": "{}", "name": "B", "state": {{}}}})",
                                            project["id"].get<std::string>()));
  EXPECT_TRUE(renamed.ok);
  EXPECT_EQ(renamed.body, "null");
}

TEST(Bridge, RunsCommandsOneAtATimeInArrivalOrder) {
  App app;
  std::mutex mutex;
  std::vector<std::string> events;
  std::atomic<int> running = 0;
  Bridge bridge(app, [&](App&, Invocation call) {
    if (++running > 1) ADD_FAILURE() << "two commands ran at once";
    {
      std::lock_guard lock(mutex);
      events.push_back("start " + call.name);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(call.name == "slow" ? 50 : 1));
    {
      std::lock_guard lock(mutex);
      events.push_back("end " + call.name);
    }
    --running;
    call.resolve(nullptr);
    return true;
  });
  std::vector<std::future<Outcome>> answers;
  for (const char* name : {"slow", "a", "b"}) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    answers.push_back(promise->get_future());
    bridge.handle_invoke(name, "{}", [promise](Outcome o) { promise->set_value(std::move(o)); });
  }
  for (auto& answer : answers) EXPECT_TRUE(answer.get().ok);
  const std::vector<std::string> expected = {"start slow", "end slow", "start a",
                                             "end a",      "start b",  "end b"};
  EXPECT_EQ(events, expected);
}

TEST(Bridge, RefusesFrameworkOperationsOutsideTheAllowList) {
  App app;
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
    const Outcome outcome = promise.get_future().get();
    EXPECT_EQ(outcome.ok, c.ok) << c.name;
    EXPECT_EQ(outcome.body, c.body) << c.name;
  }
}

}  // namespace
}  // namespace wv
