// POST /blueprint against a plain SQLite bulk insert of the same rows (same schema, indexes and
// connection settings, one transaction, each statement prepared once, every value made before the
// clock starts), at 1,000, 10,000, 70,000 (a 43 MiB body, to be stored within 5 s) and 80,000
// nodes of a realistic Blueprint: the ingestion's rows per second over the plain insert's, goal at
// least 0.70. A Blueprint of 10,000 nodes posted
// again under another name with the same node and pin ids (a duplicated asset), beside a second
// Blueprint with ids of its own posted after the same first one: the own-id post's time over the
// repeated post's, goal at least 1.0. Then build/wirevane as a child process:
// its peak resident memory over the body for a realistic 50 MiB Blueprint (goal at most 2.5, and
// within 5 s), and for 50 MiB bodies of one shape (a widget tree of empty
// objects, notifications of the same), goal at most 4. Medians of the runs; prints only.
// Run: build/ingest_bench [runs]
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
#include "lib/db_state.h"
#include "lib/format.h"
#include "lib/ids.h"
#include "lib/json.h"
#include "server/mod.h"
#include "support/loopback.h"
#include "support/ports.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::size_t kBodyLimit = 52'428'800;
constexpr int kNodesPerFunction = 150;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A GUID as the editor writes it: 32 upper-case hex digits, different for every n.
std::string guid(std::uint64_t n) {
  std::uint64_t a = n * 0x9E3779B97F4A7C15ull;
  a ^= a >> 31;
  std::uint64_t b = (n + 1) * 0xBF58476D1CE4E5B9ull;
  b ^= b >> 29;
  char text[33];
  std::snprintf(text, sizeof text, "%016llX%016llX", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return text;
}

struct Pin {
  std::string id, name, direction, pin_type;
  std::optional<std::string> sub_type, default_value;
};

struct Node {
  std::string id, node_type, name;
  double x, y;
  std::optional<std::string> class_path;  // a call's properties carry it
  std::vector<Pin> pins;
};

struct Edge {
  std::string from_node, from_pin, to_node, to_pin;
};

struct Function {
  std::string name, content;
  std::vector<Node> nodes;
  std::vector<Edge> edges;
};

// A Blueprint shaped like the editor's: events and calls chained by their exec pins, getters
// feeding calls, GUIDs for ids, call properties, the graph's clipboard text, locals and members.
struct Blueprint {
  std::vector<Function> functions;
  int nodes = 0;
};

// Ids are drawn from `first_id` on: Blueprints made from different ones share none.
Blueprint make_blueprint(int nodes, std::uint64_t first_id = 1) {
  static const char* kTypes[] = {"F", "V", "F", "Br", "V", "Op", "Sv", "F"};
  Blueprint bp;
  std::uint64_t next = first_id;
  while (bp.nodes < nodes) {
    Function fn;
    fn.name = wv::format("Function_{}", bp.functions.size());
    fn.content = wv::format(
        "Begin Object Class=/Script/BlueprintGraph.K2Node_FunctionEntry "
        "Name=\"K2Node_FunctionEntry_{}\"\r\n   FunctionReference=(MemberName=\"{}\")\r\nEnd "
        "Object\r\n",
        bp.functions.size(), fn.name);
    const int count = std::min(kNodesPerFunction, nodes - bp.nodes);
    for (int i = 0; i < count; ++i) {
      Node node;
      node.id = guid(next++);
      node.node_type = i == 0 ? "FEntry" : kTypes[i % 8];
      node.x = i * 320;
      node.y = (i % 7) * -48.5;
      const auto pin = [&](const char* name, const char* direction, const char* type) {
        Pin p{guid(next++), name, direction, type, std::nullopt, std::nullopt};
        return p;
      };
      if (node.node_type == "F") {
        node.name = wv::format("Damage {}", i % 40);
        node.class_path = "/Script/Engine.GameplayStatics";
        node.pins = {pin("execute", "input", "exec"), pin("then", "output", "exec"),
                     pin("Damaged Actor", "input", "object"), pin("Base Damage", "input", "float"),
                     pin("ReturnValue", "output", "float")};
        node.pins[2].sub_type = "/Script/Engine.Actor";
        node.pins[3].default_value = "0.0";
      } else if (node.node_type == "V") {
        node.name = wv::format("Get Health {}", i % 10);
        node.pins = {pin("Health", "output", "float")};
      } else {
        node.name = node.node_type == "FEntry" ? fn.name : wv::format("Node {}", i % 25);
        node.pins = {pin("execute", "input", "exec"), pin("then", "output", "exec"),
                     pin("If", "input", "bool")};
        node.pins[2].default_value = "true";
      }
      fn.nodes.push_back(std::move(node));
    }
    // Each node's exec output to the next exec input, and each getter into the next call.
    const auto find = [](Node& n, const char* name) -> Pin* {
      for (Pin& p : n.pins) {
        if (p.name == name) return &p;
      }
      return nullptr;
    };
    for (std::size_t i = 0; i + 1 < fn.nodes.size(); ++i) {
      Node& from = fn.nodes[i];
      Node& to = fn.nodes[i + 1];
      Pin* out = find(from, from.node_type == "V" ? "Health" : "then");
      Pin* in = find(to, from.node_type == "V" ? "Damage" : "execute");
      if (!out || !in) continue;
      fn.edges.push_back({from.id, out->id, to.id, in->id});
    }
    bp.nodes += count;
    bp.functions.push_back(std::move(fn));
  }
  return bp;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string json_text(std::string_view text) {
  std::string out;
  wv::append_json_string(out, text);
  return out;
}

std::string body_of(const Blueprint& bp, const std::string& name) {
  std::string body = wv::format(
      R"({{"project":"Bench","blueprint":{},"blueprint_path":"/Game/Bench/{}","functions":[)",
      json_text(name), name);
  for (std::size_t f = 0; f < bp.functions.size(); ++f) {
    const Function& fn = bp.functions[f];
    if (f > 0) body += ',';
    body += wv::format(R"({"name":{},"content":{},"nodes":[)", json_text(fn.name),
                       json_text(fn.content));
    for (std::size_t n = 0; n < fn.nodes.size(); ++n) {
      const Node& node = fn.nodes[n];
      if (n > 0) body += ',';
      body += wv::format(R"({"id":"{}","node_type":"{}","name":{},"x":{},"y":{},)", node.id,
                         node.node_type, json_text(node.name), number(node.x), number(node.y));
      if (node.class_path) {
        body += wv::format(R"("properties":{"class_path":"{}"},)", *node.class_path);
      }
      body += R"("pins":[)";
      for (std::size_t p = 0; p < node.pins.size(); ++p) {
        const Pin& pin = node.pins[p];
        if (p > 0) body += ',';
        body += wv::format(R"({"id":"{}","name":{},"direction":"{}","pin_type":"{}")", pin.id,
                           json_text(pin.name), pin.direction, pin.pin_type);
        if (pin.sub_type) body += wv::format(R"(,"sub_type":"{}")", *pin.sub_type);
        if (pin.default_value) body += wv::format(R"(,"default_value":"{}")", *pin.default_value);
        body += '}';
      }
      body += "]}";
    }
    body += R"(],"edges":[)";
    for (std::size_t e = 0; e < fn.edges.size(); ++e) {
      const Edge& edge = fn.edges[e];
      if (e > 0) body += ',';
      body += wv::format(R"({"from_node":"{}","from_pin":"{}","to_node":"{}","to_pin":"{}"})",
                         edge.from_node, edge.from_pin, edge.to_node, edge.to_pin);
    }
    body += R"(],"local_variables":[{"name":"Index","type":"int","default":"0"}]})";
  }
  body +=
      R"(],"variables":[{"name":"Health","type":"float","default":"100.0","category":"Stats"}]})";
  return body;
}

// Lengthens the functions' clipboard texts evenly until the body is about `body_bytes` long.
void lengthen_texts(Blueprint& bp, std::size_t body_bytes) {
  const std::size_t now = body_of(bp, "B").size();
  if (now >= body_bytes) return;
  const std::size_t each = (body_bytes - now) / bp.functions.size();
  const std::string line = "   // a pin's default, a comment, a node's position\r\n";
  const std::size_t line_bytes = json_text(line).size() - 2;  // as written in the body
  for (Function& fn : bp.functions) {
    for (std::size_t added = line_bytes; added <= each; added += line_bytes) fn.content += line;
  }
}

// The rows the ingestion writes for a Blueprint, with every value made up front.
struct PlainRows {
  struct NodeRow {
    std::string id, sent_id, function_id, node_type, name;
    double x, y;
    std::optional<std::string> extra;
    std::vector<Pin> pins;
    std::optional<std::string> signature_id, signature_pins, class_path;
    bool pure;
    std::vector<std::string> pin_ids;  // beside `pins`, scoped to the function
  };
  std::vector<std::string> function_ids, local_ids;
  std::vector<NodeRow> nodes;
  std::vector<std::pair<std::string, Edge>> edges;  // edge id and its pins
  std::vector<std::string> edge_functions;
  std::size_t rows = 0;
};

PlainRows plain_rows(const Blueprint& bp) {
  PlainRows rows;
  rows.rows = 3;  // the project, the Blueprint and its variable
  for (const Function& fn : bp.functions) {
    const std::string function_id = wv::new_uuid();
    const wv::ScopedIds ids(function_id);
    rows.function_ids.push_back(function_id);
    rows.local_ids.push_back(wv::new_uuid());
    rows.rows += 2;
    for (const Node& node : fn.nodes) {
      PlainRows::NodeRow row{
          ids.of(node.id), node.id,   function_id,  node.node_type, node.name,    node.x, node.y,
          std::nullopt,    node.pins, std::nullopt, std::nullopt,   std::nullopt, true};
      if (node.class_path) {
        row.extra = wv::format(R"({"class_path":"{}"})", *node.class_path);
      }
      std::string pins;
      for (const Pin& pin : node.pins) {
        row.pin_ids.push_back(ids.of(pin.id));
        if (pin.pin_type == "exec") {
          row.pure = false;
          continue;
        }
        pins +=
            wv::format(R"({}{"direction":"{}","name":{},"pin_type":"{}"})", pins.empty() ? "" : ",",
                       pin.direction, json_text(pin.name), pin.pin_type);
      }
      const bool signature_free = node.node_type == "FEntry" || node.node_type == "Ev" ||
                                  node.node_type == "Knot" || node.node_type == "FResult";
      if (!pins.empty() && !signature_free) {
        row.signature_id = wv::new_uuid();
        row.signature_pins = "[" + pins + "]";
        row.class_path = node.class_path.value_or("");
        ++rows.rows;
      }
      rows.rows += 1 + node.pins.size();
      rows.nodes.push_back(std::move(row));
    }
    for (Edge edge : fn.edges) {
      edge.from_pin = ids.of(edge.from_pin);
      edge.to_pin = ids.of(edge.to_pin);
      rows.edges.emplace_back(wv::new_uuid(), edge);
      rows.edge_functions.push_back(function_id);
      ++rows.rows;
    }
  }
  return rows;
}

// The plain insert, node by node with its pins and signature, then the edges, as the ingestion
// orders them.
double plain_seconds(const fs::path& dir, const Blueprint& bp, const PlainRows& rows) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The plug-in server's connection, with its settings.
  const wv::ServerDb server(wv::open_database((dir / "plain.db").string()));
  const wv::Db& db = server.db;
  const auto start = Clock::now();
  wv::Transaction transaction(db);
  db.run("INSERT INTO projects (id, name, directory) VALUES ('p', 'Bench', 'Bench')");
  db.run("INSERT INTO blueprints (id, project_id, name, ue_path) VALUES ('b', 'p', 'B', '/B')");
  db.run(
      "INSERT INTO variables (id, blueprint_id, name, var_type, default_value, category) VALUES "
      "('v', 'b', 'Health', 'float', '100.0', 'Stats')");
  wv::Statement function = db.prepare(
      "INSERT INTO functions (id, blueprint_id, name, raw_content) VALUES (?1, 'b', ?2, ?3)");
  wv::Statement local = db.prepare(
      "INSERT INTO variables (id, blueprint_id, function_id, name, var_type, default_value, "
      "is_local) VALUES (?1, 'b', ?2, ?3, 'int', '0', 1)");
  wv::Statement node = db.prepare(
      "INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y, extra, sent_id) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  wv::Statement pin = db.prepare(
      "INSERT INTO pins (id, node_id, name, direction, pin_type, sub_type, default_val, "
      "sort_order, sent_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  wv::Statement signature = db.prepare(
      "INSERT OR REPLACE INTO node_signatures (id, project_id, func_name, class_path, is_pure, "
      "pins_json, source) VALUES (?1, 'p', ?2, ?3, ?4, ?5, 'imported')");
  wv::Statement edge = db.prepare(
      "INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES (?1, ?2, ?3, ?4)");
  std::size_t at_node = 0;
  std::size_t at_edge = 0;
  for (std::size_t f = 0; f < bp.functions.size(); ++f) {
    const Function& fn = bp.functions[f];
    function.reset();
    function.bind(rows.function_ids[f], fn.name, fn.content).run();
    for (std::size_t n = 0; n < fn.nodes.size(); ++n) {
      const PlainRows::NodeRow& row = rows.nodes[at_node++];
      node.reset();
      node.bind(row.id, row.function_id, row.node_type, row.name, row.x, row.y, row.extra,
                row.sent_id)
          .run();
      for (std::size_t i = 0; i < row.pins.size(); ++i) {
        const Pin& p = row.pins[i];
        pin.reset();
        pin.bind(row.pin_ids[i], row.id, p.name, p.direction, p.pin_type, p.sub_type,
                 p.default_value, static_cast<std::int64_t>(i), p.id)
            .run();
      }
      if (row.signature_id) {
        signature.reset();
        signature.bind(*row.signature_id, row.name, *row.class_path, row.pure, *row.signature_pins)
            .run();
      }
    }
    for (std::size_t e = 0; e < fn.edges.size(); ++e, ++at_edge) {
      const auto& [id, spec] = rows.edges[at_edge];
      edge.reset();
      edge.bind(id, rows.edge_functions[at_edge], spec.from_pin, spec.to_pin).run();
    }
    local.reset();
    local.bind(rows.local_ids[f], rows.function_ids[f], "Index").run();
  }
  transaction.commit();
  return seconds_since(start);
}

// A POST of the body to `path`, head and body in one text, made before a clock starts.
std::string post_request(std::uint16_t port, std::string_view path, const std::string& body) {
  return wv::format(
      "POST {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nContent-Type: application/json\r\n"
      "Content-Length: {}\r\nConnection: close\r\n\r\n{}",
      path, port, body.size(), body);
}

// Sends the request in one write, as the editor's HTTP module does, and answers the answer's
// status (-1 when none came). The test client library writes a large body in small pieces at a
// fraction of the socket's speed (45 MB: 0.55 s, against 0.22 s in one write), and a head
// written apart from its body can wait for the peer's delayed acknowledgement: costs of the
// client, not of the ingestion.
int status_of(std::uint16_t port, const std::string& request) {
  wv::test::LoopbackConnection connection(port, std::chrono::minutes(10));
  if (!connection.connected() || !connection.send(request)) return -1;
  const std::string answer = connection.read_some();
  return answer.starts_with("HTTP/1.1 ") ? std::atoi(answer.c_str() + 9) : -1;
}

// POST /blueprint to a plug-in server on a fresh database, as the editor plug-in sends it.
double post_seconds(const fs::path& dir, const std::string& body) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  wv::App app;
  auto db = std::make_shared<wv::ServerDb>(wv::open_database((dir / "wirevane.db").string()));
  wv::PluginServer server(wv::ServerState{&app, db});
  if (server.bind(0)) return -1;
  std::thread serving([&] { server.serve(); });
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(std::chrono::seconds(300));
  while (!client.Get("/ping")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const std::string request = post_request(server.port(), "/blueprint", body);
  const auto start = Clock::now();
  const int status = status_of(server.port(), request);
  const double seconds = seconds_since(start);
  server.stop();
  serving.join();
  return status == 200 ? seconds : -1;
}

// Two posts in a row to one plug-in server on a fresh database: the seconds of each.
std::pair<double, double> post_pair_seconds(const fs::path& dir, const std::string& first,
                                            const std::string& second) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  wv::App app;
  auto db = std::make_shared<wv::ServerDb>(wv::open_database((dir / "wirevane.db").string()));
  wv::PluginServer server(wv::ServerState{&app, db});
  if (server.bind(0)) return {-1, -1};
  std::thread serving([&] { server.serve(); });
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(std::chrono::seconds(300));
  while (!client.Get("/ping")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const std::string first_request = post_request(server.port(), "/blueprint", first);
  const std::string second_request = post_request(server.port(), "/blueprint", second);
  const auto timed = [&](const std::string& request) {
    const auto start = Clock::now();
    const int status = status_of(server.port(), request);
    const double seconds = seconds_since(start);
    return status == 200 ? seconds : -1;
  };
  const double one = timed(first_request);
  // The first post's log is folded after its answer, under the connection's lock; the second
  // post would wait for that, which is no cost of its own.
  db->checkpoint_if_due();
  const double two = timed(second_request);
  server.stop();
  serving.join();
  return {one, two};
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
  // Reads what the child wrote so far, so its pipe never fills.
  void drain() const {
    char buffer[65536];
    while (true) {
      pollfd pfd{err, POLLIN, 0};
      if (poll(&pfd, 1, 0) <= 0 || read(err, buffer, sizeof buffer) <= 0) return;
    }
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

struct Peak {
  double mib = -1;     // the process's peak resident memory
  double before = -1;  // its peak before the post
  double seconds = -1;
  int status = 0;
};

// Posts the body to a freshly started program and reads its peak resident memory.
Peak peak_of(const fs::path& dir, const std::string& path, const std::string& body) {
  Peak peak;
  const fs::path program = fs::canonical("/proc/self/exe").parent_path() / "wirevane";
  const fs::path home = dir / "home";
  fs::remove_all(home);
  const fs::path data = home / "data" / "com.wirevane.app";
  fs::create_directories(data);
  const int port = wv::test::free_port();
  std::ofstream(data / "config.json") << "{\"server_port\": " << port << "}";
  const Child child = spawn(program, home);
  std::string seen;
  if (child.pid > 0 && child.wait_for("HTTP server listening", seen)) {
    peak.before = status_mib(child.pid, "VmHWM");
    std::thread draining([&] {
      while (kill(child.pid, 0) == 0 && peak.status == 0) {
        child.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    const std::string request = post_request(static_cast<std::uint16_t>(port), path, body);
    const auto start = Clock::now();
    const int status = status_of(static_cast<std::uint16_t>(port), request);
    peak.seconds = seconds_since(start);
    peak.mib = status_mib(child.pid, "VmHWM");
    peak.status = status;
    draining.join();
  }
  if (child.pid > 0) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
  }
  if (child.err >= 0) close(child.err);
  return peak;
}

void report_peak(const fs::path& dir, int runs, const std::string& what, const std::string& path,
                 const std::string& body, double limit, std::optional<double> seconds_limit = {}) {
  std::vector<double> ratios, seconds, above;
  int status = 0;
  for (int r = 0; r < runs; ++r) {
    const Peak peak = peak_of(dir, path, body);
    status = peak.status;
    ratios.push_back(peak.mib * 1048576.0 / static_cast<double>(body.size()));
    above.push_back((peak.mib - peak.before) * 1048576.0 / static_cast<double>(body.size()));
    seconds.push_back(peak.seconds);
  }
  const double ratio = median(ratios);
  const double time = median(seconds);
  std::printf(
      "%s (%.1f MiB): peak resident memory / body %.2f, limit %.2f: %s (%.2f above the "
      "program at rest); status %d in %.2f s",
      what.c_str(), static_cast<double>(body.size()) / 1048576.0, ratio, limit,
      ratio <= limit ? "within" : "OVER", median(above), status, time);
  if (seconds_limit) {
    std::printf(", limit %.0f s: %s", *seconds_limit, time < *seconds_limit ? "within" : "OVER");
  }
  std::printf("\n");
}

// The largest realistic Blueprint under the body limit.
std::string realistic_50_mib(int& nodes) {
  nodes = 80'000;
  std::string body = body_of(make_blueprint(nodes), "BP_Huge");
  nodes = static_cast<int>(nodes * (static_cast<double>(kBodyLimit) - 65536) /
                           static_cast<double>(body.size()));
  body = body_of(make_blueprint(nodes), "BP_Huge");
  return body;
}

// A body of the limit's size made of `unit` repeated inside `head` and `tail`.
std::string one_shape(const std::string& head, const std::string& unit, const std::string& tail) {
  std::string body = head;
  while (body.size() + unit.size() + 1 + tail.size() <= kBodyLimit) {
    if (body.size() > head.size()) body += ',';
    body += unit;
  }
  return body + tail;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
  // Each figure shows as soon as it is measured.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const fs::path dir = fs::temp_directory_path() / wv::format("wirevane-ingest-bench-{}", getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);

  // The 70,000-node Blueprint has the clipboard texts of a large editor graph: its body is 43 MiB,
  // to be stored within 5 s.
  struct Size {
    int nodes;
    std::size_t body_bytes = 0;
    std::optional<double> seconds_limit;
  };
  for (const Size& size :
       {Size{1'000}, Size{10'000}, Size{70'000, 43 * 1048576, 5.0}, Size{80'000}}) {
    Blueprint bp = make_blueprint(size.nodes);
    if (size.body_bytes) lengthen_texts(bp, size.body_bytes);
    const std::string body = body_of(bp, "B");
    const PlainRows rows = plain_rows(bp);
    std::vector<double> posted, plain;
    // A small post lasts a few of the machine's scheduling slices: nine runs at least, so a
    // median of few does not tell the load of the moment.
    const int size_runs = size.nodes <= 10'000 ? std::max(runs, 9) : runs;
    for (int r = 0; r < size_runs; ++r) {
      posted.push_back(post_seconds(dir / "post", body));
      plain.push_back(plain_seconds(dir / "plain", bp, rows));
    }
    const double post = median(posted);
    const double bulk = median(plain);
    const double rows_count = static_cast<double>(rows.rows);
    std::printf(
        "%6d nodes (%zu rows, %.1f MiB): POST /blueprint %.0f rows/s, plain bulk insert %.0f "
        "rows/s: ingestion / plain %.2f, goal at least 0.70: %s",
        size.nodes, rows.rows, static_cast<double>(body.size()) / 1048576.0, rows_count / post,
        rows_count / bulk, bulk / post, post > 0 && bulk / post >= 0.7 ? "met" : "NOT MET");
    if (size.seconds_limit) {
      std::printf("; stored in %.2f s, limit %.0f s: %s", post, *size.seconds_limit,
                  post > 0 && post < *size.seconds_limit ? "within" : "OVER");
    }
    std::printf("\n");
  }

  {
    // A duplicated asset arrives with the ids of the first: its post costs what any second post
    // costs. Each lands on a database that holds the first, whose larger indexes every second
    // post pays for, so the first post's time is shown beside them but not compared. Ten runs
    // at least: the two posts cost alike, and a median of few would tell noise. Each goes first
    // in half of the runs, so neither gains from a machine warmed by the other.
    const Blueprint bp = make_blueprint(10'000);
    const std::string door = body_of(bp, "BP_Door");
    const std::string copy = body_of(bp, "BP_DoorCopy");
    const std::string other = body_of(make_blueprint(10'000, 1'000'000), "BP_Window");
    std::vector<double> firsts, repeats, seconds;
    const auto time_repeated = [&] {
      const auto [first, repeated] = post_pair_seconds(dir / "pair", door, copy);
      firsts.push_back(first);
      repeats.push_back(repeated);
    };
    const auto time_own = [&] {
      seconds.push_back(post_pair_seconds(dir / "pair", door, other).second);
    };
    for (int r = 0; r < std::max(runs, 10); ++r) {
      if (r % 2 == 0) {
        time_repeated();
        time_own();
      } else {
        time_own();
        time_repeated();
      }
    }
    const double repeated = median(repeats);
    const double second = median(seconds);
    std::printf(
        "%6d nodes posted again under another Blueprint with the same ids: repeated-id post %.3f "
        "s, a second post with ids of its own %.3f s (the first post %.3f s): own / repeated "
        "%.2f, goal at least 1.00: %s\n",
        bp.nodes, repeated, second, median(firsts), second / repeated,
        second > 0 && repeated > 0 && second / repeated >= 1.0 ? "met" : "NOT MET");
  }

  int nodes = 0;
  const std::string realistic = realistic_50_mib(nodes);
  report_peak(dir, runs, wv::format("realistic Blueprint of {} nodes", nodes), "/blueprint",
              realistic, 2.5, 5.0);
  report_peak(
      dir, runs, "widget tree of empty objects", "/blueprint",
      one_shape(R"({"project":"P","blueprint":"W","functions":[],"widget_tree":[)", "{}", "]}"),
      4.0);
  report_peak(dir, runs, "notification of empty objects", "/functions_changed",
              one_shape("[", "{}", "]"), 4.0);
  report_peak(dir, runs, "notification of one-member objects", "/canvas_update",
              one_shape("[", R"({"b":1,"a":2})", "]"), 4.0);
  fs::remove_all(dir);
  return 0;
}
