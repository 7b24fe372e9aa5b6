/*
 * Tests that the program's two writing paths can run at the same time: posts of Blueprints on the
 * plug-in port, and the page's commands on the page port under a bearer token. Each test starts
 * one long write on a background task, then waits until a separate SQLite connection sees that the
 * database's write lock is taken. It then fires twenty short writes through the other path at once
 * and checks that every answer was 200 and that all rows arrived. write_export builds the on-disk
 * folder that the import command reads, and RunningProgram supplies the ports, the token and the
 * data directory.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "lib/json.h"
#include "lib/sql.h"
#include "support/blueprints.h"
#include "support/running_program.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// An export folder of one Blueprint whose functions hold `nodes` nodes in all, 1,000 to a
// function, each of three pins and wired to the next.
void write_export(const fs::path& dir, int nodes) {
  fs::create_directories(dir / "blueprints" / "BP_Big");
  std::ofstream(dir / "_project.json") << R"({"name": "Imported"})";
  std::ofstream(dir / "blueprints" / "BP_Big" / "_blueprint.json") << R"({"name": "BP_Big"})";
  constexpr int kPerFunction = 1000;
  // The loop makes one function per started thousand: 100,000 nodes give functions 0 to 99 of
  // 1,000 each, and 2,500 nodes would give three, the last with 500.
  for (int f = 0; f * kPerFunction < nodes; ++f) {
    json graph_nodes = json::array();
    json edges = json::array();
    for (int i = 0; i < kPerFunction && f * kPerFunction + i < nodes; ++i) {
      // Ids restart at n0 in every function, so the same sent ids repeat across functions.
      const std::string id = "n" + std::to_string(i);
      graph_nodes.push_back(
          {{"id", id},
           {"node_type", "F"},
           {"name", "Call " + std::to_string(i % 50)},
           {"x", i * 10},
           {"y", 0},
           {"pins",
            {{{"id", id + "-in"},
              {"name", "execute"},
              {"direction", "input"},
              {"pin_type", "exec"}},
             {{"id", id + "-out"}, {"name", "then"}, {"direction", "output"}, {"pin_type", "exec"}},
             {{"id", id + "-v"},
              {"name", "Value"},
              {"direction", "input"},
              {"pin_type", "float"}}}}});
      // Each node after the first is wired from the previous node's exec out to its own exec in,
      // so a function of k nodes has k - 1 edges.
      if (i > 0)
        edges.push_back(
            {{"from_pin", "n" + std::to_string(i - 1) + "-out"}, {"to_pin", id + "-in"}});
    }
    const std::string name = "Function" + std::to_string(f);
    std::ofstream(dir / "blueprints" / "BP_Big" / (name + ".json"))
        << json{{"name", name}, {"graph", {{"nodes", graph_nodes}, {"edges", edges}}}}.dump();
  }
}

// Both writers of the program at once: the plug-in server's and the page's commands. Each waits
// for the other's write however long it runs, and every write is stored.
class ConcurrentWritesTest : public ::testing::Test {
 protected:
  // A program that failed to start stops each test here, with its standard error as the message.
  void SetUp() override { ASSERT_TRUE(program_.started()) << program_.program().stderr_text(); }

  // Each call builds its own client, so every async task has its own connection. The five-minute
  // read timeout lets a post that waits behind a long write still get its answer.
  httplib::Result post(const std::string& body) const {
    httplib::Client client("127.0.0.1", program_.plugin_port);
    client.set_read_timeout(std::chrono::minutes(5));
    return client.Post("/blueprint", body, "application/json");
  }

  // Commands go to /ipc/<name> on the page port and must carry the program's token as a bearer
  // header.
  httplib::Result command(const std::string& name, const json& args) const {
    httplib::Client client("127.0.0.1", program_.page_port);
    client.set_read_timeout(std::chrono::minutes(5));
    return client.Post("/ipc/" + name, {{"Authorization", "Bearer " + program_.token}}, args.dump(),
                       "application/json");
  }

  // Waits until some connection holds the database's write lock: one of ours cannot take it.
  bool write_in_progress() const {
    // A connection of our own, apart from the program's, so its failure to lock shows that some
    // other connection holds the lock.
    const Db probe((program_.data_dir() / "wirevane.db").string(), SQLITE_OPEN_READWRITE);
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
         std::chrono::steady_clock::now() < end; std::this_thread::yield()) {
      try {
        // BEGIN IMMEDIATE takes the write lock at once. When the code reports that failure as an
        // Error, another connection is writing.
        probe.exec("BEGIN IMMEDIATE");
        // Rolling back at once frees the lock again, so the probe never holds up the program's own
        // writer.
        probe.exec("ROLLBACK");
      } catch (const Error&) {
        return true;
      }
    }
    // Two minutes without a busy answer means no long write was seen, and the caller's ASSERT
    // fails.
    return false;
  }

  static std::string answer_text(const httplib::Result& res) {
    // A failed request has no response, so it is reported as "no answer" rather than dereferenced.
    return res ? std::to_string(res->status) + " " + res->body : "no answer";
  }

  test::RunningProgram program_;
};

TEST_F(ConcurrentWritesTest, PostsBesideALongImportAreAllStored) {
  // The export folder sits beside the data directory, not inside it.
  const fs::path folder = program_.data_dir().parent_path() / "export";
  // 100,000 nodes become 100 functions of 1,000 nodes, which makes the import long enough to
  // overlap the posts.
  write_export(folder, 100'000);
  // The lambda captures folder by reference; that stays valid because import.get() is called
  // before the test returns.
  auto import = std::async(std::launch::async, [&] {
    return command("import_project", {{"importDir", folder.string()}});
  });
  // The posts must start only once the import holds the write lock; otherwise they might finish
  // before any contention exists.
  ASSERT_TRUE(write_in_progress());

  std::vector<std::future<httplib::Result>> posts;
  for (int i = 0; i < 20; ++i) {
    posts.push_back(std::async(std::launch::async, [this, i] {
      // Twenty Blueprints of five nodes each, named Small0 to Small19.
      return post(test::generated_blueprint("Small" + std::to_string(i), 5));
    }));
  }
  for (auto& answer : posts) {
    const httplib::Result res = answer.get();
    EXPECT_TRUE(res && res->status == 200) << answer_text(res);
  }
  const httplib::Result imported = import.get();
  ASSERT_TRUE(imported && imported->status == 200) << answer_text(imported);

  const json projects = parse_json(command("list_projects", json::object())->body);
  std::vector<std::string> names;
  for (const json& project : projects) names.push_back(project["name"]);
  // Exactly two projects must be listed after the import and the posts.
  EXPECT_EQ(names.size(), 2u) << projects.dump();
  const Db db((program_.data_dir() / "wirevane.db").string(), SQLITE_OPEN_READONLY);
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM blueprints WHERE name LIKE 'Small%'").integer(0), 20);
  // The import's 100,000 nodes plus 20 × 5 = 100 posted ones give 100,100.
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM nodes").integer(0), 100'000 + 20 * 5);
}

TEST_F(ConcurrentWritesTest, PageWritesBesideALongPostAreAllStored) {
  const json project = parse_json(
      command("create_project", {{"input", {{"name", "Cards"}, {"directory", "Cards"}}}})->body);
  const std::string body = test::generated_blueprint("Huge", 120'000);
  // body and the fixture are captured by reference and outlive the task, because big.get() is
  // awaited below.
  auto big = std::async(std::launch::async, [&] { return post(body); });
  // The card commands must arrive while the 120,000-node post holds the write lock.
  ASSERT_TRUE(write_in_progress());

  std::vector<std::future<httplib::Result>> cards;
  for (int i = 0; i < 20; ++i) {
    // project is captured by reference; each task still takes its own i by value.
    cards.push_back(std::async(std::launch::async, [&, i] {
      return command("create_card", {{"input",
                                      {{"project_id", project["id"]},
                                       {"kind", "note"},
                                       {"title", "Card " + std::to_string(i)}}}});
    }));
  }
  for (auto& answer : cards) {
    const httplib::Result res = answer.get();
    EXPECT_TRUE(res && res->status == 200) << answer_text(res);
  }
  const httplib::Result posted = big.get();
  ASSERT_TRUE(posted && posted->status == 200) << answer_text(posted);

  const json stored = parse_json(command("list_cards", {{"projectId", project["id"]}})->body);
  EXPECT_EQ(stored.size(), 20u) << stored.dump();
  const Db db((program_.data_dir() / "wirevane.db").string(), SQLITE_OPEN_READONLY);
  // Cards add no nodes, so exactly the posted 120,000 remain.
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM nodes").integer(0), 120'000);
}

}  // namespace
}  // namespace wv
