/*
 * Checks that writes through the Blueprint post and through the command dispatcher never fail each
 * other, and that a killed process leaves a post either fully stored or absent. The first test
 * opens a second App on the fixture's database file and drives create_project from a thread, one
 * answered call at a time, while the main thread posts fifteen Blueprints. The second test starts
 * the program as a child process with its own home and data directories and kills it shortly after
 * the log shows that a large post has begun. It then counts every table the post writes, which
 * must all match either zero or one whole Blueprint.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "commands/dispatcher.h"
#include "server/server_fixture.h"
#include "support/blueprints.h"
#include "support/ports.h"
#include "support/process.h"

namespace wv {
namespace {

class IngestDurabilityTest : public test::ServerFixture {};

// Posts and command writes take turns: each waits for the other rather than failing.
TEST_F(IngestDurabilityTest, PostsAndCommandWritesWaitForEachOther) {
  // A separate App with its own DbState and connection on the same file as the fixture's server,
  // so the two paths contend through SQLite's locking.
  App commands;
  commands.manage(std::make_shared<DbState>(open_database(db_path())));
  std::atomic<bool> posting = true;
  std::vector<std::string> command_errors;
  // Each write waits for its answer, as the page's calls do: a writer that only queued them would
  // leave thousands to run after the posts.
  std::thread writer([&] {
    // Each round uses a fresh name and directory, Cmd0, Cmd1 and so on, so every create_project is
    // a new project rather than a clash.
    for (int i = 0; posting; ++i) {
      const std::string name = "Cmd" + std::to_string(i);
      std::promise<Outcome> answered;
      Invocation call{
          "create_project",
          parse_json(R"({"input": {"name": ")" + name + R"(", "directory": ")" + name + R"("}})"),
          [&](Outcome outcome) { answered.set_value(std::move(outcome)); }};
      dispatch_command(commands, std::move(call));
      const Outcome outcome = answered.get_future().get();
      // command_errors is touched only by this thread until writer.join(), and is read only after
      // that.
      if (!outcome.ok) command_errors.push_back(outcome.body);
    }
  });
  std::vector<std::string> post_failures;
  for (int i = 0; i < 15; ++i) {
    // Fifteen posts of 1,500 nodes each, sent one after another while the writer keeps issuing
    // commands.
    const auto res = post("/blueprint", test::generated_blueprint("BP" + std::to_string(i), 1500));
    if (!res || res->status != 200) post_failures.push_back(res ? res->body : "no answer");
  }
  posting = false;
  writer.join();
  // The message after << is built only when the expectation fails, so front() is reached only on a
  // non-empty vector.
  EXPECT_TRUE(post_failures.empty()) << post_failures.front();
  EXPECT_TRUE(command_errors.empty()) << command_errors.front();
  // 15 × 1,500 = 22,500 nodes; the projects the commands create add none.
  EXPECT_EQ(db().one("SELECT COUNT(*) FROM nodes").integer(0), 15 * 1500);
}

TEST(IngestDurability, AProcessKilledWhileWritingLeavesAllOrNothing) {
  test::TempDir home;
  // Matches the data directory the program will use under the XDG_DATA_HOME set below.
  const auto data_dir = home.path() / "data" / "com.wirevane.app";
  std::filesystem::create_directories(data_dir);
  const std::uint16_t port = test::free_port();
  // The program reads its server port from this config, so the test knows where to post.
  std::ofstream(data_dir / "config.json") << "{\"server_port\": " << port << "}";
  constexpr int kNodes = 60'000;
  const std::string body = test::generated_blueprint("Big", kNodes);
  {
    test::Program program({{"HOME", home.path().string()},
                           {"XDG_DATA_HOME", (home.path() / "data").string()},
                           {"XDG_CONFIG_HOME", (home.path() / "config").string()},
                           {"DISPLAY", ""},
                           {"WAYLAND_DISPLAY", ""}});
    ASSERT_TRUE(program.wait_for("HTTP server listening")) << program.stderr_text();
    // The answer is ignored: the kill ends the connection before any answer can come.
    std::thread poster([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(std::chrono::seconds(60));
      client.Post("/blueprint", body, "application/json");
    });
    // The project line comes right before the transaction begins.
    ASSERT_TRUE(program.wait_for("project='Load'", std::chrono::seconds(60)))
        << program.stderr_text();
    // A short pause moves the kill into the transaction that follows the project line.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    program.kill();
    poster.join();
  }
  // Opening the file after the kill is the first access since the crash, so what is counted is
  // what survived it.
  const Db db = open_database((data_dir / "wirevane.db").string());
  const std::int64_t blueprints = db.one("SELECT COUNT(*) FROM blueprints").integer(0);
  ASSERT_LE(blueprints, 1);
  // whole is 0 or 1, and every count below must equal that number of Blueprints.
  const std::int64_t whole = blueprints;
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM projects").integer(0), whole);
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM functions").integer(0), whole);
  // With one Blueprint: 60,000 nodes, 180,000 pins, 59,999 edges and 50 signatures.
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM nodes").integer(0), whole * kNodes);
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM pins").integer(0), whole * kNodes * 3);
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM edges").integer(0), whole * (kNodes - 1));
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM node_signatures").integer(0), whole * 50);
}

}  // namespace
}  // namespace wv
