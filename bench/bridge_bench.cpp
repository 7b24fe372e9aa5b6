// Round-trip latency of list_projects through the browser host (HTTP on loopback, then the
// command thread and the reply) against the same command dispatched in-process and waited for;
// prints both and the ratio. Then a card with a 14 MB description (300,000 lines) created,
// updated and listed through the browser host: each call's seconds beside a 1 s limit.
// Run: build/bridge_bench [iterations]
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "commands/dispatcher.h"
#include "lib/database.h"
#include "lib/format.h"
#include "platform/bridge.h"
#include "platform/browser_host.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs `call` iterations / 10 times untimed as a warm-up, then times `iterations` calls on the
// steady clock and answers the mean in microseconds; with the default 5000, that is 500 warm-up
// calls and the 5000 timed calls divided by 5000.
template <class F>
double microseconds_per_call(int iterations, F&& call) {
  for (int i = 0; i < iterations / 10; ++i) call();
  const auto start = Clock::now();
  for (int i = 0; i < iterations; ++i) call();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / iterations;
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument the count is 5000.
  const int iterations = argc > 1 ? std::atoi(argv[1]) : 5000;
  const auto dir = std::filesystem::temp_directory_path() / "wirevane-bridge-bench";
  // Removing the folder before creating it means each run opens a new database instead of one
  // holding rows from an earlier run.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  wv::App app;
  auto state = std::make_shared<wv::DbState>(wv::open_database((dir / "wirevane.db").string()));
  app.manage(state);
  app.set_started();
  // Twenty projects whose id, name and directory are all the same text, "project 0" to "project
  // 19", so that list_projects has rows to answer and create_card can later name "project 0".
  for (int i = 0; i < 20; ++i) {
    state->db.run("INSERT INTO projects (id, name, directory) VALUES (?1, ?1, ?1)",
                  wv::format("project {}", i));
  }

  // The baseline: the reply callback fulfils a promise and the loop blocks on its future, so each
  // call counts until the reply arrives, not only until dispatch returns; a failed outcome aborts
  // rather than being timed.
  const double direct = microseconds_per_call(iterations, [&] {
    std::promise<wv::Outcome> answer;
    wv::dispatch_command(app,
                         wv::Invocation{"list_projects", wv::json::object(),
                                        [&](wv::Outcome o) { answer.set_value(std::move(o)); }});
    if (!answer.get_future().get().ok) std::abort();
  });

  // The bridge and the host wrap the same app, so both measurements read the same database.
  wv::Bridge bridge(app, wv::dispatch_command);
  wv::BrowserHost host(app, bridge);
  if (!host.bind()) return 1;
  // The jthread joins when main ends, which needs host.stop() to have made run() return.
  std::jthread server([&] { host.run(); });
  httplib::Client client("127.0.0.1", host.port());
  // Keep-alive reuses one connection so no timed POST pays for a TCP handshake, and no-delay sends
  // each small request at once.
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const httplib::Headers auth = {{"Authorization", "Bearer " + host.token()}};
  const double bridged = microseconds_per_call(iterations, [&] {
    const auto res = client.Post("/ipc/list_projects", auth, "{}", "application/json");
    if (!res || res->status != 200) std::abort();
  });

  std::printf("list_projects in-process:      %8.1f us/call\n", direct);
  std::printf("list_projects via browser host: %8.1f us/call\n", bridged);
  // Above 1 means the browser host is slower; for example, 40 us against 10 us prints 4.00x.
  std::printf("bridge overhead ratio:          %8.2fx\n", bridged / direct);

  std::string body;
  // The raw string keeps \" and \n as backslash pairs, so the text is already escaped for JSON and
  // goes into the request bodies unchanged; the accented letter, check mark and emoji add
  // multi-byte UTF-8.
  for (int i = 0; i < 300'000; ++i) {
    body += wv::format(R"(line {} of a note, \"quoted\", é ✓ 🙂\n)", i);
  }
  // 300 s lets a slow call on the large body report its time instead of failing in the client.
  client.set_read_timeout(std::chrono::seconds(300));
  // Times one POST from sending to the complete reply and aborts on an error. The megabytes
  // printed are always body.size(), even for list_cards, whose own arguments are small. It answers
  // the reply's body.
  const auto timed = [&](const char* command, const std::string& args) {
    const auto start = Clock::now();
    const auto res = client.Post(wv::format("/ipc/{}", command), auth, args, "application/json");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!res || res->status != 200) std::abort();
    std::printf("%-11s with a %.1f MB description via browser host: %6.3f s, limit 1 s: %s\n",
                command, static_cast<double>(body.size()) / 1e6, seconds,
                seconds < 1.0 ? "within" : "OVER");
    return res->body;
  };
  const std::string created = timed(
      "create_card",
      wv::format(
          R"({{"input":{{"project_id":"project 0","kind":"note","title":"Long","body":"{}"}}}})",
          body));
  // create_card's reply carries the new card's id, which update_card needs.
  const auto card_id = wv::parse_json(created).at("id").get<std::string>();
  // The trailing x makes the new description differ from the stored one.
  timed("update_card", wv::format(R"({{"id":"{}","input":{{"body":"{}x"}}}})", card_id, body));
  timed("list_cards", R"({"projectId":"project 0"})");
  host.stop();
  std::filesystem::remove_all(dir);
}
