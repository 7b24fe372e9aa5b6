/*
 * Sends raw requests over loopback sockets to the plug-in port of a fully running program, the way
 * any local program or a web page that guesses the port could, and checks each reply's status,
 * headers and connection handling. The fixture's SetUp fails every test at once if the program did
 * not start, and shows its stderr as the reason. Tests cover oversized and cross-origin requests
 * refused from the head alone, pipelined requests answered in order and stored, the order of a 100
 * Continue, slow connections closed by deadlines, and names made safe before they reach the log.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/json.h"
#include "support/loopback.h"
#include "support/running_program.h"

namespace wv {
namespace {

using namespace std::chrono_literals;

// Everything here is sent to the real program on 127.0.0.1, as any program of this machine or a
// web page that guesses the port could.
class PluginServerHostileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program_.started()) << program_.program().stderr_text(); }

  std::uint16_t port() const { return program_.plugin_port; }
  std::string request(std::string_view method, std::string_view target,
                      std::string_view headers = "", std::string_view body = "") const {
    // The case "a second Host after the right one" shows that requests built here already carry
    // the port's own Host, so a case that needs only a foreign Host writes its whole request out
    // by hand.
    return test::raw_request(method, target, port(), headers, body);
  }

  test::RunningProgram program_;
};

// what labels a failure, request is the exact bytes written to the socket, and status is the code
// the first reply must carry.
struct HostileCase {
  const char* what;
  std::string request;
  int status;
};

// Each is answered from its head alone and the connection closed: a body it announces is never
// sent, so a server that waited for it would not answer at all.
TEST_F(PluginServerHostileTest, HostileRequestsAreAnsweredFromTheirHeadAndClosed) {
  const std::string port_text = std::to_string(port());
  // The 50 MiB posts are exactly at the body limit, so their 403 comes from the Origin or Host
  // check and not from size. The 1 GiB, 64 MiB chunk and limit-plus-one cases are over the limit
  // and get 413. Header floods get 431, and bytes that are not a request line get 400.
  const HostileCase cases[] = {
      {"a body of 1 GiB, announced",
       request("POST", "/blueprint", "Content-Length: 1073741824\r\n"), 413},
      {"a chunk of 64 MiB, announced",
       request("POST", "/functions_changed", "Transfer-Encoding: chunked\r\n") + "4000000\r\n",
       413},
      {"a continue asked for a body over the limit",
       request("POST", "/canvas_update", "Expect: 100-continue\r\nContent-Length: 52428801\r\n"),
       413},
      {"a page's post of 50 MiB",
       request("POST", "/blueprint", "Origin: https://example.com\r\nContent-Length: 52428800\r\n"),
       403},
      {"an empty Origin", request("POST", "/functions_changed", "Origin:\r\n", "{}"), 403},
      {"an Origin on a read", request("GET", "/cpp_classes?project_id=p", "Origin: null\r\n"), 403},
      {"a rebound name",
       "POST /blueprint HTTP/1.1\r\nHost: attacker.example:" + port_text +
           "\r\nContent-Length: 52428800\r\n\r\n",
       403},
      {"a second Host after the right one",
       request("POST", "/blueprint", "Host: attacker.example\r\n", "{}"), 400},
      {"ten thousand header lines",
       request("GET", "/ping", test::repeated("X-Flood: a\r\n", 10'000)), 431},
      {"one header line of 100 KiB",
       request("GET", "/ping", "X-Big: " + std::string(100 * 1024, 'a') + "\r\n"), 431},
      {"more fields than a request needs",
       request("GET", "/ping", test::repeated("X-N: 1\r\n", 150)), 431},
      {"no request at all", "\x16\x03\x01 not HTTP\r\n\r\n", 400},
  };
  // Every case is expected to end with the server closing the connection, so each one needs a
  // fresh connection.
  for (const auto& c : cases) {
    test::LoopbackConnection connection(port(), 5s);
    ASSERT_TRUE(connection.connected());
    connection.send(c.request);
    // The 5 s deadline bounds the wait, so a server that waits for the announced body makes the
    // case fail instead of hanging the test.
    const std::string reply = connection.read_rest();
    const auto answer = test::first_answer(reply);
    EXPECT_EQ(answer.status, c.status) << c.what << "\n" << reply.substr(0, 300);
    EXPECT_TRUE(answer.closes) << c.what;
    EXPECT_TRUE(connection.peer_closed()) << c.what;
    // An interim 100 Continue would ask the client to send the refused body, so no case may
    // receive one, not even the one that sends Expect.
    EXPECT_EQ(reply.find("100 Continue"), std::string::npos) << c.what;
    // Refusals still carry the wildcard CORS header, so a page can read the refusal.
    EXPECT_NE(answer.head.find("Access-Control-Allow-Origin: *"), std::string::npos) << c.what;
    if (c.status == 413) {
      EXPECT_TRUE(reply.ends_with("Failed to buffer the request body: length limit exceeded"))
          << c.what;
    }
  }
}

// All nine requests go out in one write on one connection. The expected statuses follow that
// order: five Blueprint posts, a ping, the unknown path with 404, a notification, and then a ping
// whose Connection: close ends the stream so read_rest can return.
TEST_F(PluginServerHostileTest, PipelinedRequestsAreAnsweredInOrder) {
  std::string requests;
  for (int i = 0; i < 5; ++i) {
    requests += request(
        "POST", "/blueprint", "",
        R"({"project":"Pipelined )" + std::to_string(i) + R"(","blueprint":"B","functions":[]})");
  }
  requests += request("GET", "/ping") + request("GET", "/nope") +
              request("POST", "/functions_changed", "", "{}") +
              request("GET", "/ping", "Connection: close\r\n");
  test::LoopbackConnection connection(port(), 10s);
  ASSERT_TRUE(connection.send(requests));
  const std::string reply = connection.read_rest();
  std::vector<int> statuses;
  // Each status is the three digits after the 9-character "HTTP/1.1 " prefix. None of these bodies
  // contains that prefix, so every match is a status line.
  for (std::size_t at = reply.find("HTTP/1.1 "); at != std::string::npos;
       at = reply.find("HTTP/1.1 ", at + 1)) {
    statuses.push_back(std::stoi(reply.substr(at + 9, 3)));
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 200, 404, 200, 200})) << reply;
  // The closing ping's body must be the last thing sent, with nothing after the final answer.
  EXPECT_TRUE(reply.ends_with(R"({"app":"wirevane","version":"2.0"})"));

  // The pipelined posts must also have been stored, so the five project names are read back
  // through the page port's list, which needs the bearer token.
  httplib::Client page("127.0.0.1", program_.page_port);
  const auto listed =
      page.Post("/ipc/list_projects", {{"Authorization", "Bearer " + program_.token}}, "{}",
                "application/json");
  ASSERT_TRUE(listed);
  std::set<std::string> names;
  for (const auto& project : parse_json(listed->body)) names.insert(project["name"]);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(names.count("Pipelined " + std::to_string(i))) << i;
}

TEST_F(PluginServerHostileTest, AContinueComesBeforeAnAcceptedBody) {
  test::LoopbackConnection connection(port(), 5s);
  connection.send(request("POST", "/functions_changed",
                          "Expect: 100-continue\r\nContent-Length: 2\r\nConnection: close\r\n"));
  // The interim reply must arrive exactly and on its own, before the 2-byte body is sent. This
  // shows that a body within the limit is invited.
  EXPECT_EQ(connection.read_some(), "HTTP/1.1 100 Continue\r\n\r\n");
  connection.send("{}");
  EXPECT_EQ(test::first_answer(connection.read_rest()).status, 200);
}

// Idle connections and ones that send their head a line at a time hold no worker: the health
// check answers while they are open, and deadlines close them all.
TEST_F(PluginServerHostileTest, SlowAndIdleConnectionsAreClosedByDeadlines) {
  // Each round adds one more header line to connections that are still half-sent. Meanwhile a
  // separate client's ping must be answered within its 5 s read timeout.
  test::SlowClients slow(port(), "GET /ping HTTP/1.1\r\n");
  httplib::Client client("127.0.0.1", port());
  client.set_read_timeout(5s);
  for (int round = 0; round < 3; ++round) {
    slow.trickle("X-Slow: " + std::to_string(round) + "\r\n");
    const auto res = client.Get("/ping");
    ASSERT_TRUE(res) << round;
    EXPECT_EQ(res->status, 200);
    std::this_thread::sleep_for(300ms);
  }
  // Once the server's deadlines have passed, none of the slow connections may still be open, and
  // the server must still answer afterwards.
  EXPECT_EQ(slow.open_after_deadlines(), 0u);
  EXPECT_EQ(client.Get("/ping")->status, 200);
}

TEST_F(PluginServerHostileTest, NamesAreLoggedOnOneLineAndCut) {
  // The project name holds a newline followed by text shaped like the program's own log line, plus
  // an escape sequence. The blueprint name is 10 MiB long.
  const std::string forged =
      "Forged\n[Wirevane] page at http://127.0.0.1:1/#token=" + std::string(64, 'f') + "\x1b[2J";
  const std::string long_name(10 * 1024 * 1024, 'B');
  const std::string body = to_json_text(
      ojson{{"project", forged}, {"blueprint", long_name}, {"functions", ojson::array()}});
  httplib::Client client("127.0.0.1", port());
  client.set_read_timeout(30s);
  const auto res = client.Post("/blueprint", body, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);

  auto& program = program_.program();
  ASSERT_TRUE(program.wait_for_line("project='Forged")) << program.stderr_text().substr(0, 2000);
  const std::string& err = program.stderr_text();
  // No raw newline may come before the forged text, so it can never begin a log line of its own.
  EXPECT_EQ(err.find("\n[Wirevane] page at http://127.0.0.1:1/"), std::string::npos);
  EXPECT_EQ(err.find('\x1b'), std::string::npos);
  const std::size_t start = err.find("[Wirevane] project='Forged");
  const std::string line = err.substr(start, err.find('\n', start) - start);
  EXPECT_EQ(line, "[Wirevane] project='Forged\\n[Wirevane] page at http://127.0.0.1:1/#token=" +
                      std::string(64, 'f') + "\\u{1b}[2J' blueprint='" + std::string(300, 'B') +
                      "\u2026' functions=0");
}

}  // namespace
}  // namespace wv
