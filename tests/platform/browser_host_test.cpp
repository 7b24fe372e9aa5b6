/*
 * Runs a BrowserHost on a fixture app, with a Bridge to dispatch_command, on its own thread, and
 * sends it HTTP through httplib clients. The tests cover the bearer token on /ipc calls, JSON
 * results and error texts, and gzip request bodies with their limits. They also cover the Host
 * check, the answer mark header, the page served for any path with compression, and the event
 * stream on /events.
 */
#include "platform/browser_host.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "commands/dispatcher.h"
#include "support/fixture.h"

namespace wv {
namespace {

// With last set to true the compressor ends the stream in this one call, so `out` holds a complete
// gzip stream; the callback appends each piece and returns true to go on.
std::string gzip(std::string_view text) {
  std::string out;
  httplib::detail::gzip_compressor().compress(text.data(), text.size(), true,
                                              [&](const char* data, std::size_t size) {
                                                out.append(data, size);
                                                return true;
                                              });
  return out;
}

class BrowserHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host binds before its loop starts, so port() is known before any client is made.
    ASSERT_TRUE(host_.bind());
    thread_ = std::jthread([this] { host_.run(); });
    while (!client().is_valid()) std::this_thread::yield();
  }
  // stop must let run() return: thread_ is declared last, so it is destroyed first and joins
  // before host_, bridge_ and fixture_ go.
  void TearDown() override { host_.stop(); }

  // A fresh client per call; read_limit lets slow cases wait longer than the default five seconds.
  httplib::Client client(std::chrono::seconds read_limit = std::chrono::seconds(5)) const {
    httplib::Client c("127.0.0.1", host_.port());
    c.set_read_timeout(read_limit);
    return c;
  }
  httplib::Headers auth() const { return {{"Authorization", "Bearer " + host_.token()}}; }

  test::CommandFixture fixture_;
  Bridge bridge_{fixture_.app(), dispatch_command};
  BrowserHost host_{fixture_.app(), bridge_};
  std::jthread thread_;
};

TEST_F(BrowserHostTest, CommandsNeedTheToken) {
  struct Case {
    httplib::Headers headers;
    int status;
  };
  const std::string wrong(64, '0');
  // Refused are no header, a wrong token of the same length, the right token without "Bearer " and
  // the right token with one extra character; only the exact header gets 200.
  const Case cases[] = {
      {{}, 401},
      {{{"Authorization", "Bearer " + wrong}}, 401},
      {{{"Authorization", host_.token()}}, 401},
      {{{"Authorization", "Bearer " + host_.token() + "0"}}, 401},
      {auth(), 200},
  };
  for (const auto& c : cases) {
    const auto res = client().Post("/ipc/list_projects", c.headers, "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
  }
}

TEST_F(BrowserHostTest, AnswersResultsAndErrorTexts) {
  auto res = client().Post("/ipc/create_project", auth(),
                           R"({"input": {"name": "A", "directory": "A"}})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(parse_json(res->body)["name"], "A");

  // Array input is taken in order, so "A" is the directory again and the unique constraint's
  // message comes back as a JSON string with 400.
  res =
      client().Post("/ipc/create_project", auth(), R"({"input": ["B", "A"]})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(res->body, R"("UNIQUE constraint failed: projects.directory")");

  // The command name is percent-decoded from the path: "no%20such" becomes "no such".
  res = client().Post("/ipc/no%20such", auth(), "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(res->body, R"("Command no such not found")");

  res = client().Post("/ipc/plugin%3Aupdater%7Ccheck", auth(), "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(res->body, R"("plugin:updater|check not allowed")");
}

TEST_F(BrowserHostTest, TakesGzipArguments) {
  // A 300 KiB name must come back whole after the body is inflated.
  const std::string text(300 * 1024, 'x');
  const std::string args = json{{"input", {{"name", text}, {"directory", "A"}}}}.dump();
  auto headers = auth();
  headers.emplace("Content-Encoding", "gzip");
  const auto res = client().Post("/ipc/create_project", headers, gzip(args), "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(parse_json(res->body)["name"], text);
}

TEST_F(BrowserHostTest, RefusesBadlyEncodedArguments) {
  struct Case {
    const char* name;
    const char* encoding;
    std::string body;
    int status;
  };
  const std::string packed = gzip("{}");
  const Case cases[] = {
      {"a stream that is no gzip", "gzip", "{}", 400},
      {"a cut stream", "gzip", packed.substr(0, packed.size() - 4), 400},
      {"an empty stream", "gzip", "", 400},
      {"a stream with bytes after its end", "gzip", packed + "x", 400},
      // Small as sent; one byte past the body limit once inflated.
      {"a stream past the limit inflated", "gzip", gzip(std::string(64 * 1024 * 1024 + 1, ' ')),
       413},
      {"an encoding not taken", "br", "{}", 415},
  };
  // Inflating 64 MB takes a fraction of a second alone, many seconds beside other suites.
  const std::chrono::seconds inflate_limit(120);
  for (const auto& c : cases) {
    auto headers = auth();
    headers.emplace("Content-Encoding", c.encoding);
    const auto res =
        client(inflate_limit).Post("/ipc/list_projects", headers, c.body, "application/json");
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(res->status, c.status) << c.name;
  }
  // After the refusals, a well-formed gzip stream of "{}" still gets 200, so each refusal came
  // from its body and not from the gzip header.
  auto headers = auth();
  headers.emplace("Content-Encoding", "gzip");
  const auto res = client().Post("/ipc/list_projects", headers, packed, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(BrowserHostTest, RefusesForeignHosts) {
  const std::string port = std::to_string(host_.port());
  struct Case {
    std::string host;
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + port, 200}, {"localhost:" + port, 200}, {"evil.example:" + port, 403},
      {"127.0.0.1", 403},         {"localhost:1", 403},
  };
  for (const auto& c : cases) {
    auto cli = client();
    httplib::Headers headers = auth();
    headers.emplace("Host", c.host);
    const auto res = cli.Post("/ipc/list_projects", headers, "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.host;
  }
}

// A page tells the program's answers from those of another program that took its address since.
TEST_F(BrowserHostTest, MarksEveryAnswerToThePage) {
  struct Case {
    const char* name;
    const char* path;
    httplib::Headers headers;
    int status;
  };
  auto brotli = auth();
  brotli.emplace("Content-Encoding", "br");
  const Case cases[] = {
      {"a result", "/ipc/list_projects", auth(), 200},
      {"an error text", "/ipc/no%20such", auth(), 400},
      {"a refused token", "/ipc/list_projects", {}, 401},
      {"a refused encoding", "/ipc/list_projects", brotli, 415},
  };
  for (const auto& c : cases) {
    const auto res = client().Post(c.path, c.headers, "{}", "application/json");
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(res->status, c.status) << c.name;
    // The mark is "1" on results and on each kind of refusal, and below on a refused event stream
    // too.
    EXPECT_EQ(res->get_header_value(std::string(kAnswerMark)), "1") << c.name;
  }
  const auto refused = client().Get("/events?token=nope");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->get_header_value(std::string(kAnswerMark)), "1");
}

TEST_F(BrowserHostTest, ServesThePageForAnyPath) {
  for (const char* path : {"/", "/index.html", "/some/route"}) {
    // identity keeps the body plain so its text can be searched.
    const auto res = client().Get(path, {{"Accept-Encoding", "identity"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("<div id=\"root\">"), std::string::npos) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  }
  const auto compressed = client().Get("/", {{"Accept-Encoding", "gzip, br"}});
  ASSERT_TRUE(compressed);
  // Offered both gzip and br, the page comes as br.
  EXPECT_EQ(compressed->get_header_value("Content-Encoding"), "br");
}

TEST_F(BrowserHostTest, StreamsEventsToSubscribers) {
  EXPECT_EQ(client().Get("/events?token=nope")->status, 401);

  std::string received;
  std::atomic<bool> done = false;
  // The receiver returns false once an "event:" line is followed by a blank line, which ends the
  // request; done is also set after Get returns, so a failed request ends the loop below too.
  std::jthread reader([&] {
    client().Get(
        ("/events?token=" + host_.token()).c_str(), [&](const char* data, std::size_t size) {
          received.append(data, size);
          const auto event = received.find("event:");
          done = event != std::string::npos && received.find("\n\n", event) != std::string::npos;
          return !done;
        });
    done = true;
  });
  // Emit until the stream has subscribed and delivered one event.
  for (int i = 0; i < 200 && !done; ++i) {
    // Up to 200 emissions 10 ms apart, about two seconds, for the reader to subscribe and see one.
    fixture_.app().emit("canvas-update", json{{"function_id", "f"}});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The reader is the only writer of received; joining it first means it has finished writing
  // before the check.
  reader.join();
  EXPECT_NE(received.find("event: canvas-update\ndata: {\"function_id\":\"f\"}\n\n"),
            std::string::npos)
      << received;
}

}  // namespace
}  // namespace wv
