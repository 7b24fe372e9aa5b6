// POST /blueprint of generated Blueprints (1,000 and 10,000 nodes with pins and edges): nodes
// stored per second, against a plain SQLite bulk insert of the same rows in one transaction with
// reused prepared statements. Then the peak resident memory of build/wirevane while it ingests a
// 50 MiB body. Prints only.
// Run: build/ingest_bench [repetitions]
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/database.h"
#include "lib/format.h"
#include "server/mod.h"
#include "support/ports.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kDataPins = 2;  // besides the exec input and output of every node

struct Generated {
  std::string body;
  int nodes;
};

// One function of `nodes` call nodes: exec in, exec out and kDataPins data inputs each, chained
// by their exec pins; names repeat so that signatures are replaced as well as inserted.
Generated generate(const std::string& blueprint, int nodes) {
  std::string body = wv::format(
      R"({"project":"Bench","blueprint":"{}","functions":[{"name":"Run","content":"clip","nodes":[)",
      blueprint);
  for (int i = 0; i < nodes; ++i) {
    const std::string id = wv::format("{}-{}", blueprint, i);
    if (i > 0) body += ',';
    body += wv::format(R"({"id":"{}","node_type":"F","name":"Call{}","x":{}.5,"y":-{},)", id,
                       i % 200, i * 16, i % 97);
    body += R"("properties":{"class_path":"/Script/Game.Actor","function_name":"K2_Do"},"pins":[)";
    body +=
        wv::format(R"({"id":"{}-in","name":"execute","direction":"input","pin_type":"exec"},)", id);
    body +=
        wv::format(R"({"id":"{}-out","name":"then","direction":"output","pin_type":"exec"})", id);
    for (int p = 0; p < kDataPins; ++p) {
      body += wv::format(
          R"(,{"id":"{}-d{}","name":"Value{}","direction":"input","pin_type":"float","default_value":"1.0"})",
          id, p, p);
    }
    body += "]}";
  }
  body += R"(],"edges":[)";
  for (int i = 1; i < nodes; ++i) {
    if (i > 1) body += ',';
    body += wv::format(
        R"({"from_node":"{}-{}","from_pin":"{}-{}-out","to_node":"{}-{}","to_pin":"{}-{}-in"})",
        blueprint, i - 1, blueprint, i - 1, blueprint, i, blueprint, i);
  }
  body += "]}]}";
  return {std::move(body), nodes};
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same rows as the ingestion writes for one such Blueprint, in one transaction, each
// statement prepared once.
double plain_insert_seconds(const fs::path& dir, const std::string& blueprint, int nodes) {
  fs::remove(dir / "plain.db");
  const wv::Db db = wv::open_database((dir / "plain.db").string());
  const auto start = Clock::now();
  db.exec("BEGIN IMMEDIATE");
  db.run("INSERT INTO projects (id, name, directory) VALUES ('p', 'Bench', 'Bench')");
  db.run("INSERT INTO blueprints (id, project_id, name) VALUES ('b', 'p', ?1)", blueprint);
  db.run(
      "INSERT INTO functions (id, blueprint_id, name, raw_content) VALUES ('f', 'b', 'Run', "
      "'clip')");
  wv::Statement node = db.prepare(
      "INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y, extra) VALUES "
      "(?1, 'f', 'F', ?2, ?3, ?4, ?5)");
  wv::Statement pin = db.prepare(
      "INSERT INTO pins (id, node_id, name, direction, pin_type, default_val, sort_order) VALUES "
      "(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  wv::Statement edge = db.prepare(
      "INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES (?1, 'f', ?2, ?3)");
  wv::Statement signature = db.prepare(
      "INSERT OR REPLACE INTO node_signatures (id, project_id, func_name, class_path, is_pure, "
      "pins_json, source) VALUES (?1, 'p', ?2, '/Script/Game.Actor', 0, ?3, 'imported')");
  const std::string extra = R"({"class_path":"/Script/Game.Actor","function_name":"K2_Do"})";
  for (int i = 0; i < nodes; ++i) {
    const std::string id = wv::format("{}-{}", blueprint, i);
    node.reset();
    node.bind(id, wv::format("Call{}", i % 200), i * 16 + 0.5, -static_cast<double>(i % 97), extra)
        .run();
    const auto add_pin = [&](const std::string& pin_id, const std::string& name, const char* dir,
                             const char* type, std::optional<std::string> value, int order) {
      pin.reset();
      pin.bind(pin_id, id, name, dir, type, value, order).run();
    };
    add_pin(id + "-in", "execute", "input", "exec", std::nullopt, 0);
    add_pin(id + "-out", "then", "output", "exec", std::nullopt, 1);
    std::string pins_json = "[";
    for (int p = 0; p < kDataPins; ++p) {
      add_pin(wv::format("{}-d{}", id, p), wv::format("Value{}", p), "input", "float", "1.0",
              p + 2);
      pins_json += wv::format(R"({}{"direction":"input","name":"Value{}","pin_type":"float"})",
                              p ? "," : "", p);
    }
    signature.reset();
    signature.bind(wv::format("s{}", i), wv::format("Call{}", i % 200), pins_json + "]").run();
  }
  for (int i = 1; i < nodes; ++i) {
    edge.reset();
    edge.bind(wv::format("e{}", i), wv::format("{}-{}-out", blueprint, i - 1),
              wv::format("{}-{}-in", blueprint, i))
        .run();
  }
  db.exec("COMMIT");
  return seconds_since(start);
}

double post_seconds(const fs::path& dir, const Generated& generated) {
  fs::remove(dir / "wirevane.db");
  fs::remove(dir / "wirevane.db-wal");
  fs::remove(dir / "wirevane.db-shm");
  wv::App app;
  auto db = std::make_shared<wv::ServerDb>(wv::open_database((dir / "wirevane.db").string()));
  wv::PluginServer server(wv::ServerState{&app, db});
  if (server.bind(0)) return -1;
  std::thread serving([&] { server.serve(); });
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(std::chrono::seconds(300));
  while (!client.Get("/ping")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const auto start = Clock::now();
  const auto res = client.Post("/blueprint", generated.body, "application/json");
  const double seconds = seconds_since(start);
  server.stop();
  serving.join();
  return res && res->status == 200 ? seconds : -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The program as a child process with its own home; standard error comes through a pipe.
struct Child {
  pid_t pid = -1;
  int err = -1;

  bool wait_for(const std::string& text, std::string& seen) const {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (seen.find(text) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      pollfd pfd{err, POLLIN, 0};
      if (poll(&pfd, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(err, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
};

Child spawn(const fs::path& program, const fs::path& home) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("HOME=") || entry.starts_with("XDG_") || entry.starts_with("DISPLAY=") ||
        entry.starts_with("WAYLAND_DISPLAY=")) {
      continue;
    }
    entries.push_back(entry);
  }
  entries.push_back("HOME=" + home.string());
  entries.push_back("XDG_DATA_HOME=" + (home / "data").string());
  entries.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  Child child;
  if (posix_spawn(&child.pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
    child.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  child.err = fds[0];
  return child;
}

// A line of /proc/<pid>/status, such as VmHWM, in MiB.
double status_mib(pid_t pid, const std::string& key) {
  std::ifstream status(wv::format("/proc/{}/status", pid));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(key + ":")) return std::atof(line.c_str() + key.size() + 1) / 1024.0;
  }
  return -1;
}

void peak_memory(const fs::path& dir) {
  const fs::path program = fs::canonical("/proc/self/exe").parent_path() / "wirevane";
  if (!fs::exists(program)) {
    std::printf("peak memory: %s not found, skipped\n", program.c_str());
    return;
  }
  const fs::path home = dir / "home";
  const fs::path data = home / "data" / "com.wirevane.app";
  fs::create_directories(data);
  const int port = wv::test::free_port();
  std::ofstream(data / "config.json") << "{\"server_port\": " << port << "}";

  // About 50 MiB of Blueprint, under the 52,428,800-byte limit.
  int nodes = 1000;
  Generated big = generate("Huge", nodes);
  nodes = static_cast<int>(nodes * (50.0 * 1024 * 1024 - 4096) / big.body.size());
  big = generate("Huge", nodes);
  while (big.body.size() > 52'428'800) big = generate("Huge", nodes -= 500);

  const Child child = spawn(program, home);
  std::string seen;
  if (child.pid < 0 || !child.wait_for("HTTP server listening", seen)) {
    std::printf("peak memory: the program did not start\n%s", seen.c_str());
  } else {
    const double at_rest = status_mib(child.pid, "VmHWM");
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(600));
    const auto start = Clock::now();
    const auto res = client.Post("/blueprint", big.body, "application/json");
    const double seconds = seconds_since(start);
    std::printf(
        "peak resident memory ingesting a %.1f MiB body (%d nodes): %.1f MiB (%.1f MiB before); "
        "status %d in %.2f s\n",
        big.body.size() / 1048576.0, nodes, status_mib(child.pid, "VmHWM"), at_rest,
        res ? res->status : 0, seconds);
  }
  if (child.pid > 0) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
  }
  if (child.err >= 0) close(child.err);
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path dir = fs::temp_directory_path() / wv::format("wirevane-ingest-bench-{}", getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);

  for (const int nodes : {1'000, 10'000}) {
    const Generated generated = generate("BP_Bench", nodes);
    std::vector<double> posted;
    std::vector<double> plain;
    for (int r = 0; r < repetitions; ++r) {
      posted.push_back(post_seconds(dir, generated));
      plain.push_back(plain_insert_seconds(dir, "BP_Bench", nodes));
    }
    const double post = median(posted);
    const double bulk = median(plain);
    std::printf(
        "%6d nodes (%d pins, %d edges, %.1f MiB): POST /blueprint %.1f ms = %.0f nodes/s; plain "
        "bulk insert %.1f ms = %.0f nodes/s; ratio %.2f\n",
        nodes, nodes * (2 + kDataPins), nodes - 1, generated.body.size() / 1048576.0, post * 1e3,
        nodes / post, bulk * 1e3, nodes / bulk, post / bulk);
  }
  peak_memory(dir);
  fs::remove_all(dir);
  return 0;
}
