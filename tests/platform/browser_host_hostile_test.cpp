#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback.h"
#include "support/running_program.h"

namespace wv {
namespace {

using namespace std::chrono_literals;

// Everything here is sent to the real program's page server on 127.0.0.1, as any program of this
// machine or a web page that guesses the port could.
class BrowserHostHostileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program_.started()) << program_.program().stderr_text(); }

  std::uint16_t port() const { return program_.page_port; }
  std::string auth() const { return "Authorization: Bearer " + program_.token + "\r\n"; }
  std::string request(std::string_view method, std::string_view target,
                      std::string_view headers = "", std::string_view body = "") const {
    return test::raw_request(method, target, port(), headers, body);
  }
  httplib::Result list_projects() const {
    httplib::Client client("127.0.0.1", port());
    client.set_read_timeout(5s);
    return client.Post("/ipc/list_projects", {{"Authorization", "Bearer " + program_.token}}, "{}",
                       "application/json");
  }

  test::RunningProgram program_;
};

struct HostileCase {
  const char* what;
  std::string request;
  int status;
};

// Each is answered from its head alone and the connection closed: a body it announces is never
// sent, so a server that waited for it would not answer at all.
TEST_F(BrowserHostHostileTest, HostileRequestsAreAnsweredFromTheirHeadAndClosed) {
  const std::string wrong = "Authorization: Bearer " + std::string(64, '0') + "\r\n";
  const HostileCase cases[] = {
      {"a call of 1 GiB without the token",
       request("POST", "/ipc/list_projects", "Content-Length: 1073741824\r\n"), 401},
      {"a chunked call with a wrong token",
       request("POST", "/ipc/list_projects", wrong + "Transfer-Encoding: chunked\r\n") +
           "40000000\r\n",
       401},
      {"a call over 64 MiB",
       request("POST", "/ipc/list_projects", auth() + "Content-Length: 67108865\r\n"), 413},
      {"a chunk over 64 MiB",
       request("POST", "/ipc/list_projects", auth() + "Transfer-Encoding: chunked\r\n") +
           "4000001\r\n",
       413},
      {"a rebound name with the token",
       "POST /ipc/list_projects HTTP/1.1\r\nHost: attacker.example:" + std::to_string(port()) +
           "\r\n" + auth() + "Content-Length: 1073741824\r\n\r\n",
       403},
      {"a second Host after the right one",
       request("POST", "/ipc/list_projects", auth() + "Host: attacker.example\r\n", "{}"), 400},
      {"events with a wrong token", request("GET", "/events?token=" + std::string(64, '0')), 401},
      {"a page request with a body", request("GET", "/", "Content-Length: 1073741824\r\n"), 413},
      {"ten thousand header lines", request("GET", "/", test::repeated("X-Flood: a\r\n", 10'000)),
       431},
      {"one header line of 100 KiB",
       request("GET", "/", "Cookie: " + std::string(100 * 1024, 'a') + "\r\n"), 431},
  };
  for (const auto& c : cases) {
    test::LoopbackConnection connection(port(), 5s);
    ASSERT_TRUE(connection.connected());
    connection.send(c.request);
    const std::string reply = connection.read_rest();
    const auto answer = test::first_answer(reply);
    EXPECT_EQ(answer.status, c.status) << c.what << "\n" << reply.substr(0, 300);
    EXPECT_TRUE(answer.closes) << c.what;
    EXPECT_TRUE(connection.peer_closed()) << c.what;
  }
  const auto res = list_projects();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

// Idle connections and ones that send their head a line at a time hold no worker: page calls and
// assets are answered while they are open, and deadlines close them all.
TEST_F(BrowserHostHostileTest, SlowAndIdleConnectionsAreClosedByDeadlines) {
  test::SlowClients slow(port(), "POST /ipc/list_projects HTTP/1.1\r\n");
  httplib::Client client("127.0.0.1", port());
  client.set_read_timeout(5s);
  for (int round = 0; round < 3; ++round) {
    slow.trickle("X-Slow: " + std::to_string(round) + "\r\n");
    const auto call = list_projects();
    ASSERT_TRUE(call) << round;
    EXPECT_EQ(call->status, 200);
    const auto page = client.Get("/");
    ASSERT_TRUE(page) << round;
    EXPECT_EQ(page->status, 200);
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_EQ(slow.open_after_deadlines(), 0u);
}

// Every open stream gets the events, and page calls are answered meanwhile.
TEST_F(BrowserHostHostileTest, ManyEventStreamsAllGetTheirEvents) {
  std::vector<std::unique_ptr<test::LoopbackConnection>> streams;
  for (int i = 0; i < 100; ++i) {
    streams.push_back(std::make_unique<test::LoopbackConnection>(port(), 5s));
    streams.back()->send(request("GET", "/events?token=" + program_.token));
  }
  std::vector<std::string> received(streams.size());
  for (std::size_t i = 0; i < streams.size(); ++i) {
    for (int reads = 0; reads < 10 && received[i].find(": connected") == std::string::npos;
         ++reads) {
      received[i] += streams[i]->read_some();
    }
    ASSERT_NE(received[i].find(": connected"), std::string::npos) << i << received[i];
  }
  const auto call = list_projects();
  ASSERT_TRUE(call);
  EXPECT_EQ(call->status, 200);

  // The plug-in server relays its notification to every page.
  httplib::Client plugin("127.0.0.1", program_.plugin_port);
  ASSERT_TRUE(
      plugin.Post("/functions_changed", R"({"blueprint_id":"many-streams"})", "application/json"));
  const std::string event = "event: functions-changed\ndata: {\"blueprint_id\":\"many-streams\"}";
  for (std::size_t i = 0; i < streams.size(); ++i) {
    for (int reads = 0; reads < 10 && received[i].find(event) == std::string::npos; ++reads) {
      received[i] += streams[i]->read_some();
    }
    EXPECT_NE(received[i].find(event), std::string::npos) << i;
  }
}

}  // namespace
}  // namespace wv
