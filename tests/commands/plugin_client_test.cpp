#include "commands/plugin_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "lib/config.h"
#include "lib/files.h"
#include "support/fixture.h"
#include "support/ports.h"

namespace wv {
namespace {

using namespace std::chrono_literals;
using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

// The editor plug-in's own server, answering every request with the given handler and keeping
// the last request it saw.
class FakePlugin {
 public:
  explicit FakePlugin(Handler handler) : handler_(std::move(handler)) {
    const auto serve = [this](const httplib::Request& req, httplib::Response& res) {
      {
        const std::lock_guard lock(mutex_);
        last_ = req;
      }
      handler_(req, res);
    };
    server_.Get(".*", serve);
    server_.Post(".*", serve);
    port_ = static_cast<std::uint16_t>(server_.bind_to_any_port("127.0.0.1"));
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~FakePlugin() {
    server_.stop();
    thread_.join();
  }

  std::uint16_t port() const { return port_; }
  httplib::Request last() {
    const std::lock_guard lock(mutex_);
    return last_;
  }

 private:
  Handler handler_;
  httplib::Server server_;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  httplib::Request last_;
};

Handler answer(int status, std::string body = "") {
  return [status, body](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    if (!body.empty()) res.set_content(body, "text/plain");
  };
}

// Holds its answer until released, or until the time given has passed.
class Gate {
 public:
  Handler hold(std::chrono::milliseconds most) {
    return [this, most](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      open_.wait_for(lock, most, [this] { return released_; });
      res.set_content("late", "text/plain");
    };
  }
  void release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    open_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  bool released_ = false;
};

TEST(PingUe5Plugin, AnyAnswerInTimeMeansReachable) {
  test::CommandFixture fixture;
  const auto ping = [&](std::uint16_t port) {
    return fixture.ok("ping_ue5_plugin", "{\"port\": " + std::to_string(port) + "}");
  };
  {
    FakePlugin not_found(answer(404));
    EXPECT_EQ(ping(not_found.port()), true);
    EXPECT_EQ(not_found.last().path, "/ping");
    EXPECT_EQ(not_found.last().method, "GET");
  }
  {
    FakePlugin big(answer(200, std::string(1 << 20, 'x')));
    EXPECT_EQ(ping(big.port()), true);
  }
  EXPECT_EQ(ping(test::free_port()), false);
  {
    Gate gate;
    FakePlugin slow(gate.hold(1500ms));
    EXPECT_EQ(ping(slow.port()), false);
    gate.release();
  }
  EXPECT_EQ(fixture.error("ping_ue5_plugin", R"({"port": 70000})"),
            "invalid args `port` for command `ping_ue5_plugin`: invalid value: integer `70000`, "
            "expected u16");
  EXPECT_EQ(fixture.error("ping_ue5_plugin"),
            "invalid args `port` for command `ping_ue5_plugin`: command ping_ue5_plugin missing "
            "required key port");
}

class SaveServerConfig : public ::testing::Test {
 protected:
  SaveServerConfig() {
    if (const char* value = std::getenv("XDG_DATA_HOME")) previous_ = value;
    ::setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    std::filesystem::create_directories(file().parent_path());
  }
  ~SaveServerConfig() override {
    if (previous_) {
      ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }
  std::filesystem::path file() const { return home_.path() / "com.wirevane.app" / "config.json"; }

  test::TempDir home_;
  std::optional<std::string> previous_;
  test::CommandFixture fixture_;
};

TEST_F(SaveServerConfig, WritesTheCompactObjectInPlaceOfTheOld) {
  EXPECT_TRUE(fixture_.ok("save_server_config", R"({"serverPort": 8000})").is_null());
  EXPECT_EQ(read_whole_file(file()), R"({"server_port":8000})");
  fixture_.ok("save_server_config", R"({"serverPort": 65535})");
  fixture_.ok("save_server_config", R"({"serverPort": 80})");
  EXPECT_EQ(read_whole_file(file()), R"({"server_port":80})");
  EXPECT_EQ(fixture_.error("save_server_config", R"({"serverPort": -1})"),
            "invalid args `serverPort` for command `save_server_config`: invalid value: integer "
            "`-1`, expected u16");
}

TEST_F(SaveServerConfig, AFailedWriteAnswersTheSystemsMessage) {
  // A folder in the file's place cannot be written, whoever runs the test.
  std::filesystem::create_directory(file());
  EXPECT_EQ(fixture_.error("save_server_config", R"({"serverPort": 9001})"),
            "Is a directory (os error 21)");
}

TEST_F(SaveServerConfig, LoadingAnswersTheSavedPortBesideTheOneInUse) {
  fixture_.app().manage(std::make_shared<ListeningPort>(7933));
  const auto loaded = [&] { return fixture_.ok("load_server_config"); };
  EXPECT_EQ(loaded(), parse_json(R"({"server_port":7823,"listening_port":7933})"));
  std::ofstream(file()) << R"({"server_port": 7933})";
  EXPECT_EQ(loaded(), parse_json(R"({"server_port":7933,"listening_port":7933})"));
  fixture_.ok("save_server_config", R"({"serverPort": 8000})");
  EXPECT_EQ(loaded(), parse_json(R"({"server_port":8000,"listening_port":7933})"));
}

class SendFunctionToUe5 : public ::testing::Test {
 protected:
  SendFunctionToUe5() {
    fixture_.db().exec(R"sql(
      INSERT INTO projects (id, name, directory) VALUES ('p', 'P', 'P');
      INSERT INTO blueprints (id, project_id, name) VALUES ('b', 'p', 'BP');
      INSERT INTO functions (id, blueprint_id, name) VALUES ('f', 'b', 'F'), ('empty', 'b', 'E');
      INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y, extra) VALUES
        ('entry', 'f', 'FEntry', 'F', 120, -40.5, NULL),
        ('bare', 'f', 'FEntry', 'F', 0, 0, NULL),
        ('call', 'f', 'F', 'SetSpeed', 1, 2,
         '{"class_path":"/Script/Game.Car","function_name":"K2_SetSpeed"}'),
        ('add', 'f', 'F', 'Add', 0, 0, '{"class_path":"/Script/X"}'),
        ('times', 'f', 'F', '× (Int)', 0, 0, NULL),
        ('lower', 'f', 'F', 'add', 0, 0, '[1]'),
        ('text', 'f', 'F', 'Bad', 0, 0, 'not json'),
        ('number', 'f', 'F', 'Num', 0, 0, '{"class_path":5,"function_name":"Fn"}'),
        ('get', 'f', 'G', 'Get', 0, 0, '{"function_name":"ignored"}'),
        ('unreadable', 'f', 'F', 'Lost', 'left', 0, NULL);
      INSERT INTO pins (id, node_id, name, direction, pin_type, default_val, sort_order) VALUES
        ('entry-then', 'entry', 'then', 'output', 'exec', NULL, 0),
        ('entry-a', 'entry', 'A', 'output', 'int', NULL, 1),
        ('bare-then', 'bare', 'then', 'output', 'exec', NULL, 0),
        ('call-exec', 'call', 'execute', 'input', 'exec', NULL, 0),
        ('call-empty', 'call', 'Empty', 'input', 'string', '', 3),
        ('call-value', 'call', 'Value', 'input', 'float', '1.5', 2),
        ('call-none', 'call', 'None', 'input', 'int', NULL, 4),
        ('call-ret', 'call', 'Ret', 'output', 'bool', 'x', 5);
      INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES
        ('e', 'f', 'entry-then', 'call-exec');
    )sql");
  }
  ~SendFunctionToUe5() override { set_send_time_limit(10s); }

  static std::string input(const char* function_id, std::uint16_t port) {
    return std::string(R"({"input": {"function_id": ")") + function_id +
           R"(", "blueprint_name": "BP_Sent", "function_name": "Sent", "plugin_port": )" +
           std::to_string(port) + "}}";
  }

  test::CommandFixture fixture_;
};

TEST_F(SendFunctionToUe5, PostsTheStoredGraphAsTheDocumentThePluginReads) {
  FakePlugin plugin(answer(200, "applied"));
  const json result = fixture_.ok("send_function_to_ue5", input("f", plugin.port()));
  const std::string expected =
      R"x({"blueprint":"BP_Sent","connections":[{"from":"entry","from_pin":"then","to":"call",)x"
      R"x("to_pin":"execute"}],"function":"Sent","nodes":[)x"
      R"x({"id":"entry","name":"F","pins":[{"direction":"output","name":"A","pin_type":"int"}],)x"
      R"x("type":"FEntry","x":120.0,"y":-40.5},)x"
      R"x({"id":"bare","name":"F","type":"FEntry","x":0.0,"y":0.0},)x"
      R"x({"class_path":"/Script/Game.Car","function_name":"K2_SetSpeed","id":"call",)x"
      R"x("name":"SetSpeed","pins":[{"default":"1.5","direction":"input","name":"Value",)x"
      R"x("pin_type":"float"},{"default":"","direction":"input","name":"Empty",)x"
      R"x("pin_type":"string"}],"type":"F","x":1.0,"y":2.0},)x"
      R"x({"id":"add","name":"Add","type":"Op","x":0.0,"y":0.0},)x"
      R"x({"id":"times","name":"× (Int)","type":"Op","x":0.0,"y":0.0},)x"
      R"x({"function_name":"add","id":"lower","name":"add","type":"F","x":0.0,"y":0.0},)x"
      R"x({"function_name":"Bad","id":"text","name":"Bad","type":"F","x":0.0,"y":0.0},)x"
      R"x({"function_name":"Fn","id":"number","name":"Num","type":"F","x":0.0,"y":0.0},)x"
      R"x({"id":"get","name":"Get","type":"G","x":0.0,"y":0.0}]})x";
  EXPECT_EQ(result.dump(),
            json({{"ok", true}, {"error", nullptr}, {"debug_payload", expected}}).dump());
  const httplib::Request sent = plugin.last();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/apply");
  EXPECT_EQ(sent.body, expected);
  EXPECT_EQ(sent.get_header_value("Content-Type"), "application/json");

  fixture_.ok("send_function_to_ue5", input("empty", plugin.port()));
  EXPECT_EQ(plugin.last().body,
            R"({"blueprint":"BP_Sent","connections":[],"function":"Sent","nodes":[]})");
}

// An empty graph sent for a function that is gone would empty the editor's function.
TEST_F(SendFunctionToUe5, AFunctionThatIsGoneIsRefusedAndNothingIsSent) {
  FakePlugin plugin(answer(200, "applied"));
  EXPECT_EQ(fixture_.error("send_function_to_ue5", input("gone", plugin.port())),
            "Function not found: Query returned no rows");
  EXPECT_TRUE(plugin.last().path.empty());
}

struct StatusCase {
  int status;
  std::string body;
  bool ok;
  std::string error;
};

TEST_F(SendFunctionToUe5, ThePluginsAnswerDecidesTheResult) {
  const StatusCase cases[] = {
      {204, "", true, ""},
      {299, "whatever", true, ""},
      {300, "", false, "HTTP 300 Multiple Choices: "},
      {404, "no such function", false, "HTTP 404 Not Found: no such function"},
      {500, "boom", false, "HTTP 500 Internal Server Error: boom"},
      {599, "\xFF!", false, "HTTP 599 <unknown status code>: \uFFFD!"},
  };
  for (const auto& c : cases) {
    FakePlugin plugin(answer(c.status, c.body));
    const json result = fixture_.ok("send_function_to_ue5", input("empty", plugin.port()));
    EXPECT_EQ(result["ok"], c.ok) << c.status;
    EXPECT_EQ(result["error"], c.ok ? json(nullptr) : json(c.error)) << c.status;
  }
}

TEST_F(SendFunctionToUe5, NoAnswerIsAFailedResultNotAFailedCommand) {
  const std::uint16_t port = test::free_port();
  json result = fixture_.ok("send_function_to_ue5", input("empty", port));
  EXPECT_EQ(result["ok"], false);
  EXPECT_EQ(result["error"],
            "error sending request for url (http://127.0.0.1:" + std::to_string(port) + "/apply)");
  EXPECT_EQ(result["debug_payload"],
            R"({"blueprint":"BP_Sent","connections":[],"function":"Sent","nodes":[]})");

  set_send_time_limit(300ms);
  Gate gate;
  FakePlugin slow(gate.hold(5s));
  result = fixture_.ok("send_function_to_ue5", input("empty", slow.port()));
  gate.release();
  EXPECT_EQ(result["ok"], false);
  EXPECT_EQ(result["error"], "error sending request for url (http://127.0.0.1:" +
                                 std::to_string(slow.port()) + "/apply)");
}

// The command lock is held only while the graph is read.
TEST_F(SendFunctionToUe5, OtherCommandsRunWhileThePluginIsSlow) {
  Gate gate;
  FakePlugin slow(gate.hold(10s));
  std::thread send([&] { fixture_.ok("send_function_to_ue5", input("f", slow.port())); });
  while (slow.last().path.empty()) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(fixture_.ok("list_projects").size(), 1u);
  gate.release();
  send.join();
}

// The nodes are read first, then each node's pins, then the connections; the first statement
// that cannot be prepared ends the command with the engine's text, and nothing is sent.
TEST(SendFunctionToUe5Reads, AStatementThatCannotBePreparedFailsTheCommand) {
  const std::pair<const char*, const char*> cases[] = {
      {"DROP TABLE edges", "no such table: edges"},
      {"DROP TABLE edges; DROP TABLE pins", "no such table: pins"},
      {"DROP TABLE edges; DROP TABLE pins; DROP TABLE nodes", "no such table: nodes"},
  };
  FakePlugin plugin(answer(200));
  for (const auto& [damage, message] : cases) {
    test::CommandFixture fixture;
    fixture.db().exec(R"sql(
      INSERT INTO projects (id, name, directory) VALUES ('p', 'P', 'P');
      INSERT INTO blueprints (id, project_id, name) VALUES ('b', 'p', 'BP');
      INSERT INTO functions (id, blueprint_id, name) VALUES ('f', 'b', 'F');
      INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y) VALUES
        ('n', 'f', 'F', 'Call', 0, 0);
    )sql");
    fixture.db().exec(damage);
    EXPECT_EQ(fixture.error("send_function_to_ue5",
                            R"({"input": {"function_id": "f", "blueprint_name": "B",)"
                            R"( "function_name": "F", "plugin_port": )" +
                                std::to_string(plugin.port()) + "}}"),
              message)
        << damage;
  }
  EXPECT_TRUE(plugin.last().path.empty());
}

TEST_F(SendFunctionToUe5, ArgumentsAreReadBeforeAnythingElse) {
  EXPECT_EQ(fixture_.error("send_function_to_ue5",
                           R"({"input": {"function_id": "f", "blueprint_name": "B",)"
                           R"( "function_name": "F", "plugin_port": 65536}})"),
            "invalid args `input` for command `send_function_to_ue5`: invalid value: integer "
            "`65536`, expected u16");
  EXPECT_EQ(fixture_.error("send_function_to_ue5", R"({"input": {"function_id": "f"}})"),
            "invalid args `input` for command `send_function_to_ue5`: missing field "
            "`blueprint_name`");
  EXPECT_EQ(fixture_.error("send_function_to_ue5", R"({"input": 5})"),
            "invalid args `input` for command `send_function_to_ue5`: invalid type: integer `5`, "
            "expected struct SendToUe5Input");
}

}  // namespace
}  // namespace wv
