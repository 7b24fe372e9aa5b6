/*
 * Tests the plug-in server in-process through ServerFixture, which gives each test a fresh
 * database and an empty event record, so the counts of projects() and events() reflect only that
 * test's requests. The tests check exact routing and CORS headers, the refusal of requests
 * carrying an Origin or a foreign Host, how notification bodies are normalised, the body limit for
 * both sized and chunked bodies, that pings and notifications do not wait on the database lock,
 * that connections stay framed correctly after refusals, and that binding a port already in use
 * fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "server/server_fixture.h"

namespace wv {
namespace {

// The body limit in bytes, which is 50 × 1024 × 1024.
constexpr std::size_t kLimit = 52'428'800;
// Every response, errors included, must carry exactly this Vary value.
constexpr const char* kVary =
    "origin, access-control-request-method, access-control-request-headers";

class PluginServerTest : public test::ServerFixture {
 protected:
  // Counts projects through the server's own connection, so this gives a correct count only after
  // the request that wrote them has been answered.
  std::int64_t projects() const { return db().one("SELECT COUNT(*) FROM projects").integer(0); }
};

struct RouteCase {
  const char* method;
  const char* path;
  int status;
  // The expected body must match exactly. It is empty for errors and for HEAD.
  const char* body;
};

TEST_F(PluginServerTest, RoutesMatchExactlyAndAllowAnyOrigin) {
  // A query string is ignored, but a trailing slash, a different letter case or an extra segment
  // gives 404. A known path with the wrong method gives 405.
  const RouteCase cases[] = {
      {"GET", "/ping", 200, R"({"app":"wirevane","version":"2.0"})"},
      {"GET", "/ping?anything=1&x", 200, R"({"app":"wirevane","version":"2.0"})"},
      {"HEAD", "/ping", 200, ""},
      {"POST", "/ping", 405, ""},
      {"GET", "/functions_changed", 405, ""},
      {"PUT", "/blueprint", 405, ""},
      {"DELETE", "/cpp_class", 405, ""},
      {"TRACE", "/node_info", 405, ""},
      {"GET", "/unknown", 404, ""},
      {"GET", "/ping/", 404, ""},
      {"GET", "/PING", 404, ""},
      {"POST", "/blueprint/extra", 404, ""},
  };
  for (const auto& c : cases) {
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    // Methods that usually carry a body get one, so a 405 here comes from the method and not from
    // a missing body.
    if (std::string(c.method) != "GET" && std::string(c.method) != "HEAD" &&
        std::string(c.method) != "TRACE") {
      req.body = "{}";
    }
    const auto res = client().send(req);
    ASSERT_TRUE(res) << c.method << " " << c.path;
    EXPECT_EQ(res->status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(res->body, c.body) << c.method << " " << c.path;
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*") << c.path;
    EXPECT_EQ(res->get_header_value("Vary"), kVary) << c.path;
    // Only successful replies that carry a body are checked for the JSON content type.
    if (c.status == 200 && *c.body) {
      EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    }
  }
  // None of these requests may reach a handler that emits an event or stores a project.
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(projects(), 0);
}

TEST_F(PluginServerTest, OptionsIsAnsweredByTheCrossOriginPolicy) {
  // A preflight without an Origin is answered by the CORS layer with wildcard headers, even on an
  // unknown path, and no handler is run.
  for (const char* path : {"/blueprint", "/unknown"}) {
    httplib::Request req;
    req.method = "OPTIONS";
    req.path = path;
    const auto res = client().send(req);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->body, "") << path;
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"), "*");
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"), "*");
    EXPECT_EQ(res->get_header_value("Vary"), kVary);
  }
  EXPECT_EQ(projects(), 0);
}

struct RefusedCase {
  const char* what;
  httplib::Headers headers;
  const char* method;
};

// A web page the user visits may send requests here; the browser marks them with an Origin, and
// a name rebound to this machine carries its own Host.
TEST_F(PluginServerTest, RequestsFromWebPagesReachNoHandler) {
  const std::string port = std::to_string(this->port());
  const RefusedCase cases[] = {
      {"a page's post", {{"Origin", "https://example.com"}}, "POST"},
      {"a page's preflight",
       {{"Origin", "https://example.com"}, {"Access-Control-Request-Method", "POST"}},
       "OPTIONS"},
      {"a null origin", {{"Origin", "null"}}, "POST"},
      {"a rebound name", {{"Host", "attacker.example:" + port}}, "POST"},
      {"another port", {{"Host", "127.0.0.1:1"}}, "POST"},
      {"no port", {{"Host", "localhost"}}, "POST"},
  };
  const std::string blueprint = R"({"project":"P","blueprint":"B","functions":[]})";
  for (const auto& c : cases) {
    // Each refusal is tried on both notification routes and on the read route. The read is always
    // sent as GET, which overrides the preflight case's OPTIONS.
    for (const char* path : {"/blueprint", "/functions_changed", "/cpp_classes?project_id=p"}) {
      httplib::Request req;
      req.method = c.method;
      req.path = path;
      req.headers = c.headers;
      if (std::string(c.method) == "POST") req.body = blueprint;
      if (std::string(path).starts_with("/cpp")) req.method = "GET";
      const auto res = client().send(req);
      ASSERT_TRUE(res) << c.what;
      EXPECT_EQ(res->status, 403) << c.what << " " << path;
    }
  }
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(projects(), 0);

  // The same Host name with the right port is accepted, so it is the name and port that are
  // checked, not whether the header is present.
  const auto res = client().Post("/functions_changed", {{"Host", "localhost:" + port}}, "{}",
                                 "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

// Sends a request's head, and its body a moment later, so that a server that answers without
// reading the body has done so by then; answers all that came back until a second of quiet.
std::string send_in_two_parts(std::uint16_t port, const std::string& head,
                              const std::string& rest) {
  // The one-second timeout is what ends read_rest once the server goes quiet.
  test::LoopbackConnection connection(port, std::chrono::seconds(1));
  if (!connection.connected()) return "";
  connection.send(head);
  // The pause gives the server time to answer the head before the body arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  connection.send(rest);
  return connection.read_rest();
}

// A page's refused post must not leave its body to be read as the connection's next request: the
// body here is a whole Blueprint post without an Origin, sent once the head has been answered or
// not.
TEST_F(PluginServerTest, ARefusedBodyIsNeverTakenForARequest) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  const std::string inner_body = R"({"project":"P","blueprint":"B","functions":[]})";
  const std::string inner = "POST /blueprint HTTP/1.1\r\n" + host +
                            "Content-Length: " + std::to_string(inner_body.size()) + "\r\n\r\n" +
                            inner_body;
  for (const char* refusal : {"Origin: https://example.com\r\n", "Host: attacker.example\r\n"}) {
    // For the Host refusal, the right Host is left out so the foreign one is the only Host sent;
    // two Host headers would give 400 instead of 403.
    const std::string own_host = std::string(refusal).starts_with("Host") ? "" : host;
    // The Content-Length covers the whole inner request, so the inner request is this post's body
    // and not a request of its own.
    const std::string head = "POST /functions_changed HTTP/1.1\r\n" + own_host + refusal +
                             "Content-Length: " + std::to_string(inner.size()) + "\r\n\r\n";
    const std::string reply = send_in_two_parts(port(), head, inner);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 403")) << reply;
    // A second status line would mean the inner Blueprint post had been run as a request.
    EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos) << reply;
  }
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(projects(), 0);
}

struct NotificationCase {
  std::string body;
  std::string payload;
};

// A single valid JSON value is relayed in compact form, with object keys sorted and the last
// duplicate key kept. An empty body, trailing text, a second value, a byte-order mark, invalid
// UTF-8 or too much nesting all become {}. The reply is always {"ok":true}, whatever the body was.
TEST_F(PluginServerTest, NotificationsRelayOneJsonValueOrTheEmptyObject) {
  // 127 levels of nesting are relayed unchanged, while 128 levels fall back to {}.
  const std::string deep_ok = std::string(127, '[') + std::string(127, ']');
  const std::string too_deep = std::string(128, '[') + std::string(128, ']');
  const NotificationCase cases[] = {
      {R"({"blueprint_id":"b-1"})", R"({"blueprint_id":"b-1"})"},
      {R"({"function_id":"f","z":[1,2.5,"x"],"a":{"y":1,"b":null}})",
       R"({"a":{"b":null,"y":1},"function_id":"f","z":[1,2.5,"x"]})"},
      {R"({"k":1,"k":2})", R"({"k":2})"},
      {" \n [1, 2] \t", "[1,2]"},
      {"null", "null"},
      {"\"text\"", "\"text\""},
      {"", "{}"},
      {"plain words", "{}"},
      {"{", "{}"},
      {R"({"a":1} x)", "{}"},
      {R"({"a":1}{"b":2})", "{}"},
      {"\xEF\xBB\xBF{}", "{}"},
      {"\"\xFF\"", "{}"},
      {deep_ok, deep_ok},
      {too_deep, "{}"},
  };
  const std::pair<const char*, const char*> routes[] = {{"/functions_changed", "functions-changed"},
                                                        {"/canvas_update", "canvas-update"}};
  for (const auto& [path, event] : routes) {
    const std::size_t before = events().size();
    for (const auto& c : cases) {
      // Sent as text/plain to show that the body is parsed whatever its content type says.
      const auto res = client().Post(path, c.body, "text/plain");
      ASSERT_TRUE(res) << c.body;
      EXPECT_EQ(res->status, 200);
      EXPECT_EQ(res->body, R"({"ok":true})");
      EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    }
    const auto seen = events();
    // Each post emits exactly one event, in the order the posts were sent.
    ASSERT_EQ(seen.size(), before + std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      EXPECT_EQ(seen[before + i].name, event);
      EXPECT_EQ(seen[before + i].payload, cases[i].payload) << path << " " << cases[i].body;
    }
  }
}

// A long ingestion holds the server connection; the health check and notifications never wait.
TEST_F(PluginServerTest, PingAndNotificationsTakeNoLock) {
  // Holds the database lock for the whole test, as a long ingestion would. Any route that waited
  // for the lock would miss the 2 s timeout and fail.
  const std::lock_guard held(server_db()->mutex);
  const auto quick = [this] {
    httplib::Client c = client();
    c.set_read_timeout(std::chrono::seconds(2));
    return c;
  };
  std::vector<std::thread> posts;
  for (const char* path : {"/functions_changed", "/canvas_update"}) {
    posts.emplace_back([&quick, path] {
      const auto res = quick().Post(path, "{}", "application/json");
      EXPECT_TRUE(res && res->status == 200) << path;
    });
  }
  for (auto& post : posts) post.join();
  const auto res = quick().Get("/ping");
  EXPECT_TRUE(res && res->status == 200);
  EXPECT_EQ(events().size(), 2u);
}

TEST_F(PluginServerTest, BodiesUpToTheLimitAreReadAndLongerOnesRefused) {
  // A JSON text of exactly the limit, then one byte more.
  std::string body = "\"" + std::string(kLimit - 2, 'a') + "\"";
  auto res = post("/canvas_update", body);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].payload.size(), kLimit);

  // One more letter makes the body kLimit + 1 bytes, which both a notification route and
  // /blueprint refuse.
  body.insert(1, "a");
  for (const char* path : {"/canvas_update", "/blueprint"}) {
    res = post(path, body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413) << path;
    EXPECT_EQ(res->body, "Failed to buffer the request body: length limit exceeded");
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  }

  // Chunked bodies have no length to check up front.
  std::size_t sent = 0;
  res = client().Post(
      "/functions_changed",
      [&](std::size_t, httplib::DataSink& sink) {
        const std::string chunk(1 << 20, ' ');
        // The chunks are 1 MiB each. After 50 of them the sent count equals kLimit, which is not
        // over it, so a 51st chunk is sent before the body ends, about 51 MiB in all.
        if (sent > kLimit) {
          sink.done();
          return true;
        }
        sent += chunk.size();
        return sink.write(chunk.data(), chunk.size());
      },
      "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  // The refused chunked body emits no event and stores no project.
  EXPECT_EQ(events().size(), 1u);
  EXPECT_EQ(projects(), 0);
}

TEST_F(PluginServerTest, BodiesAreTakenAsTheBytesSent) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  // No length and no chunks: an empty body, answered at once.
  std::string reply = test::raw_exchange(
      port(), {"POST /functions_changed HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n"});
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
  // A multipart content type does not make the server split the body.
  const std::string multipart = "--x\r\n\r\n{}\r\n--x--\r\n";
  // The whole multipart text is taken as the body. It is not a single JSON value, so it is relayed
  // as {}, like any other body that is not JSON.
  reply = test::raw_exchange(
      port(), {"POST /canvas_update HTTP/1.1\r\n" + host +
               "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: " +
               std::to_string(multipart.size()) + "\r\nConnection: close\r\n\r\n" + multipart});
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
  const auto seen = events();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].payload, "{}");
  EXPECT_EQ(seen[1].payload, "{}");
}

// A refused body is read to its end, so the next request on the connection is understood.
TEST_F(PluginServerTest, TheConnectionStaysInStepAfterARefusedBody) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  // The 405 reply must still read the 5-byte body. Otherwise "hello" would be left in front of the
  // next request line and the ping that follows would not be understood.
  const std::string reply = test::raw_exchange(
      port(), {"PUT /ping HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello",
               "GET /ping HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n"});
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 405")) << reply;
  EXPECT_NE(reply.find(R"({"app":"wirevane","version":"2.0"})"), std::string::npos) << reply;
}

TEST_F(PluginServerTest, ASecondServerCannotShareThePort) {
  App other_app;
  PluginServer other(ServerState{&other_app, server_db()});
  // The fixture's server still holds this port, so binding a second server to it fails with the
  // system's "Address already in use" text.
  const auto failure = other.bind(port());
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("Address already in use"), std::string::npos) << *failure;
}

}  // namespace
}  // namespace wv
