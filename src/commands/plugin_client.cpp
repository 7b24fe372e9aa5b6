/*
 * Sends a function graph stored in the database to an editor plug-in listening on the local
 * machine, pings that plug-in, and saves or loads the server's port setting. send_function_to_ue5
 * reads the nodes, their pins and the edges while it holds the database, builds one JSON payload
 * and lets the database go. Only then does it POST to /apply through exchange. A ping is a GET to
 * /ping that only asks whether a final response head came back. exchange uses a new curl handle
 * for each request, and on_header and on_body share a Transfer to tell when that head came and to
 * collect or refuse the body.
 */
#include "commands/plugin_client.h"

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <memory>

#include "commands/dispatcher.h"
#include "commands/not_found.h"
#include "lib/config.h"
#include "lib/files.h"
#include "lib/paths.h"
#include "lib/rows.h"
#include "lib/utf8.h"

namespace wv {
namespace {

// The whole ping exchange, connection included, must finish within this time.
constexpr std::chrono::milliseconds kPingLimit(800);
// Held as a plain count in an atomic, so set_send_time_limit and a running send can touch it at
// the same time; the default is 10 s.
std::atomic<std::chrono::milliseconds::rep> send_limit_ms{10'000};

struct SendToUe5Input {
  std::string function_id;
  std::string blueprint_name;
  std::string function_name;
  std::uint16_t plugin_port = 0;

  static constexpr std::string_view kName = "SendToUe5Input";
  // Maps each JSON key of the "input" argument to its member, so call.arg can build the struct.
  static constexpr auto fields() {
    return std::tuple{field("function_id", &SendToUe5Input::function_id),
                      field("blueprint_name", &SendToUe5Input::blueprint_name),
                      field("function_name", &SendToUe5Input::function_name),
                      field("plugin_port", &SendToUe5Input::plugin_port)};
  }
};

// What came back from one exchange with the plug-in.
struct Answer {
  bool arrived = false;  // a whole answer head came within the time limit
  // Stays 0 unless arrived is true.
  long status = 0;
  // True only when curl_easy_perform returned CURLE_OK. A ping that refuses its body ends with an
  // error, so this stays false there.
  bool body_complete = false;
  std::string body;
};

// State shared by both callbacks of one exchange. keep_body is false for a ping.
struct Transfer {
  CURL* curl;
  bool keep_body;
  bool head_done = false;
  std::string body{};
};

// Returning the full size tells curl that every header byte was taken; any other count aborts the
// transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  // The blank line ends a head; an interim 1xx head is followed by the real one.
  if (line == "\r\n" || line == "\n") {
    long status = 0;
    // The code of the head that just ended. A "100 Continue" leaves head_done false, and the 200
    // that follows sets it.
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200) transfer.head_done = true;
  }
  return line.size();
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // Returning less than given ends the transfer: a ping has what it wants once the head came.
  if (!transfer.keep_body) return 0;
  transfer.body.append(data, size * count);
  return size * count;
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// curl_slist_append returns the list's head, or null on failure, which leaves the old list owned
// as it was. release comes first because reset, even with the same pointer, would free the old
// head and so the grown list.
void append_header(HeaderList& list, const char* header) {
  if (curl_slist* grown = curl_slist_append(list.get(), header)) {
    list.release();
    list.reset(grown);
  }
}

// One request on a client of its own: a GET without `post_body`, else a JSON POST. The limit
// covers the whole exchange; no proxy is ever used, whatever the environment says.
Answer exchange(const std::string& url, const std::string* post_body,
                std::chrono::milliseconds limit) {
  // Global setup runs once per process. If it fails, each exchange returns an empty Answer, so
  // arrived is false.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  CurlHandle curl(initialised ? curl_easy_init() : nullptr, curl_easy_cleanup);
  if (!curl) return {};
  // Only a POST keeps its body; a GET stops reading once the head is in.
  Transfer transfer{.curl = curl.get(), .keep_body = post_body != nullptr};
  HeaderList headers(nullptr, curl_slist_free_all);
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  // An empty proxy string turns proxies off, including those named by environment variables.
  curl_easy_setopt(curl.get(), CURLOPT_PROXY, "");
  // Timeouts are then handled without signals, which libcurl requires when it runs on more than
  // one thread.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
  curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
  if (post_body) {
    append_header(headers, "Content-Type: application/json");
    // A large body would otherwise wait for a "100 Continue" the plug-in may never send.
    append_header(headers, "Expect:");
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    // curl does not copy these bytes, so post_body must outlive curl_easy_perform. The explicit
    // size stops curl from measuring the string itself.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, post_body->data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(post_body->size()));
  }
  const CURLcode result = curl_easy_perform(curl.get());
  Answer answer;
  // arrived follows the head, not the result, so a ping whose body was refused, ending in a write
  // error, still counts as answered.
  answer.arrived = transfer.head_done;
  if (answer.arrived) curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
  answer.body_complete = result == CURLE_OK;
  answer.body = std::move(transfer.body);
  return answer;
}

// The standard reason phrase of an HTTP status code.
std::string_view reason_phrase(long status) {
  static constexpr std::pair<long, std::string_view> kPhrases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {102, "Processing"},
      {103, "Early Hints"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non-Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {207, "Multi-Status"},
      {208, "Already Reported"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  // Linear search. A code not in the table gets the placeholder text, e.g. 299 gives "<unknown
  // status code>".
  for (const auto& [code, phrase] : kPhrases) {
    if (code == status) return phrase;
  }
  return "<unknown status code>";
}

// Display names of the "F" nodes that the plug-in builds as operators.
bool is_operator(std::string_view name) {
  // The array's size must equal the number of names. Names match only exactly, including spacing
  // and the "×" and "÷" signs.
  static constexpr std::array<std::string_view, 44> kOperators = {"Add",
                                                                  "Subtract",
                                                                  "Multiply",
                                                                  "Divide",
                                                                  "Greater",
                                                                  "GreaterEqual",
                                                                  "Less",
                                                                  "LessEqual",
                                                                  "EqualEqual",
                                                                  "NotEqual",
                                                                  "Equal",
                                                                  "Not Equal",
                                                                  "+ (Float)",
                                                                  "- (Float)",
                                                                  "\u00d7 (Float)",
                                                                  "\u00f7 (Float)",
                                                                  "+ (Int)",
                                                                  "- (Int)",
                                                                  "\u00d7 (Int)",
                                                                  "\u00f7 (Int)",
                                                                  "+ (Double)",
                                                                  "- (Double)",
                                                                  "\u00d7 (Double)",
                                                                  "\u00f7 (Double)",
                                                                  "> (Float)",
                                                                  ">= (Float)",
                                                                  "< (Float)",
                                                                  "<= (Float)",
                                                                  "== (Float)",
                                                                  "> (Int)",
                                                                  ">= (Int)",
                                                                  "< (Int)",
                                                                  "<= (Int)",
                                                                  "== (Int)",
                                                                  "!= (Int)",
                                                                  "> (Double)",
                                                                  ">= (Double)",
                                                                  "< (Double)",
                                                                  "<= (Double)",
                                                                  "== (Double)",
                                                                  "Not Boolean",
                                                                  "Clamp (Float)",
                                                                  "Clamp (Int)",
                                                                  "Clamp (Double)"};
  for (std::string_view op : kOperators) {
    if (op == name) return true;
  }
  return false;
}

// Yields nothing for a non-object, a missing key or a value that is not a string.
std::optional<std::string> text_at(const json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A node's extra data; NULL or anything but a JSON object reads as no keys.
json extra_object(const std::optional<std::string>& extra) {
  if (!extra) return json::object();
  try {
    // Valid JSON that is not an object is returned as it is. text_at then reads it as having no
    // keys.
    return parse_json(*extra);
  } catch (const Error&) {
    return json::object();
  }
}

struct NodeRow {
  std::string id;
  std::string node_type;
  std::string name;
  double x;
  double y;
  std::optional<std::string> extra;
  std::string sent_id;  // what the plug-in knows it by: the id it sent, else the row's
};

// The entry's parameters, or for any other node the inputs that carry a default.
json node_pins(const Db& db, const NodeRow& node) {
  // For "FEntry" these are the non-exec outputs, the function's parameters. For other nodes they
  // are only the inputs that have a default, each in sort_order.
  Statement stmt = db.prepare(
      node.node_type == "FEntry"
          ? "SELECT name, direction, pin_type, default_val FROM pins WHERE node_id = ?1 AND "
            "direction='output' AND pin_type != 'exec' ORDER BY sort_order"
          : "SELECT name, direction, pin_type, default_val FROM pins WHERE node_id = ?1 AND "
            "direction='input' AND default_val IS NOT NULL ORDER BY sort_order");
  stmt.bind(node.id);
  json pins = json::array();
  read_readable_rows(
      stmt,
      [&](const Statement& row) {
        json pin{{"name", row.text(0)}, {"direction", row.text(1)}, {"pin_type", row.text(2)}};
        // The "default" key is present only when the column is not NULL, which can happen for an
        // entry's parameters.
        if (auto value = row.optional_text(3)) pin["default"] = std::move(*value);
        pins.push_back(std::move(pin));
      },
      FirstStep::ends_the_list);
  return pins;
}

json node_object(const Db& db, const NodeRow& row) {
  // "id" is sent_id, so nodes and connections name each node the same way to the plug-in.
  json node{
      {"id", row.sent_id}, {"name", row.name}, {"type", row.node_type}, {"x", row.x}, {"y", row.y}};
  json pins = node_pins(db, row);
  // The "pins" key is omitted when there are none.
  if (!pins.empty()) node["pins"] = std::move(pins);
  // Only "F" nodes get operator handling or call details.
  if (row.node_type != "F") return node;
  // An operator is sent as type "Op" with neither class_path nor function_name.
  if (is_operator(row.name)) {
    node["type"] = "Op";
    return node;
  }
  const json extra = extra_object(row.extra);
  if (auto class_path = text_at(extra, "class_path")) node["class_path"] = std::move(*class_path);
  // Without "function_name" in extra, the display name is used. With extra
  // {"function_name":"PrintString"}, "PrintString" is sent instead.
  node["function_name"] = text_at(extra, "function_name").value_or(row.name);
  return node;
}

json read_nodes(const Db& db, const std::string& function_id) {
  Statement stmt = db.prepare(
      "SELECT id, node_type, display_name, pos_x, pos_y, extra, ifnull(sent_id, id) FROM nodes "
      "WHERE function_id = ?1 ORDER BY rowid");
  stmt.bind(function_id);
  // All rows are gathered first; node_pins runs one more query per node only after this statement
  // has been read to its end.
  std::vector<NodeRow> rows;
  read_readable_rows(
      stmt,
      [&](const Statement& row) {
        rows.push_back({row.text(0), row.text(1), row.text(2), row.real(3), row.real(4),
                        row.optional_text(5), row.text(6)});
      },
      FirstStep::ends_the_list);
  json nodes = json::array();
  for (const NodeRow& row : rows) nodes.push_back(node_object(db, row));
  return nodes;
}

json read_connections(const Db& db, const std::string& function_id) {
  // Both ends of each edge are joined to their nodes so "from" and "to" carry the same ids as the
  // nodes' "id" fields.
  Statement stmt = db.prepare(
      "SELECT ifnull(fn.sent_id, fn.id), fp.name, ifnull(tn.sent_id, tn.id), tp.name\n"
      "  FROM edges e\n"
      "  JOIN pins fp ON fp.id = e.from_pin_id\n"
      "  JOIN nodes fn ON fn.id = fp.node_id\n"
      "  JOIN pins tp ON tp.id = e.to_pin_id\n"
      "  JOIN nodes tn ON tn.id = tp.node_id\n"
      "  WHERE e.function_id = ?1");
  stmt.bind(function_id);
  json connections = json::array();
  read_readable_rows(
      stmt,
      [&](const Statement& row) {
        connections.push_back(json{{"from", row.text(0)},
                                   {"from_pin", row.text(1)},
                                   {"to", row.text(2)},
                                   {"to_pin", row.text(3)}});
      },
      FirstStep::ends_the_list);
  return connections;
}

ojson send_function_to_ue5(const Call& call) {
  const auto input = call.arg<SendToUe5Input>("input");
  std::string payload;
  {
    // The braces end the database handle's scope before any network call.
    const auto db = call.db();
    // An empty graph sent for a function that is gone would empty the editor's function.
    require_item(*db, kFunctionItem, input.function_id);
    json nodes = read_nodes(*db, input.function_id);
    json connections = read_connections(*db, input.function_id);
    payload = to_json_text(json{{"blueprint", input.blueprint_name},
                                {"connections", std::move(connections)},
                                {"function", input.function_name},
                                {"nodes", std::move(nodes)}});
  }
  // The lock is released first: a slow or absent plug-in holds up no command.
  const std::string url = wv::format("http://127.0.0.1:{}/apply", input.plugin_port);
  // The limit is read at each send, so a change applies to the next send.
  const Answer answer = exchange(url, &payload, std::chrono::milliseconds(send_limit_ms.load()));
  ojson error = nullptr;
  // No final head within the limit: refused connection, timeout or failed curl setup alike.
  if (!answer.arrived) {
    error = wv::format("error sending request for url ({})", url);
  } else if (answer.status < 200 || answer.status > 299) {
    error = wv::format("HTTP {} {}: {}", answer.status, reason_phrase(answer.status),
                       answer.body_complete ? utf8_lossy(answer.body) : std::string());
  }
  const bool ok = error.is_null();
  // The payload is returned whether or not the send succeeded, and ok is true exactly when no
  // error was set.
  return ojson{{"ok", ok}, {"error", std::move(error)}, {"debug_payload", std::move(payload)}};
}

ojson ping_ue5_plugin(const Call& call) {
  const auto port = call.arg<std::uint16_t>("port");
  // True when a final head arrived within 800 ms, whatever its status; the body is never read.
  return exchange(wv::format("http://127.0.0.1:{}/ping", port), nullptr, kPingLimit).arrived;
}

ojson save_server_config(const Call& call) {
  const auto port = call.arg<std::uint16_t>("serverPort");
  // Writes a file with server_port as its only key; the running server keeps its port until the
  // next start.
  write_whole_file(data_directory() / "config.json", to_json_text(ojson{{"server_port", port}}));
  return nullptr;
}

// The port in config.json as the next start reads it, and the port the server listens on now:
// they differ after a change until the program restarts.
ojson load_server_config(const Call& call) {
  return ojson{{"server_port", read_server_port(data_directory())},
               {"listening_port", call.app().state<ListeningPort>()->port}};
}

constexpr std::array kPluginClientCommands = {
    Command{"send_function_to_ue5", Run::async, send_function_to_ue5},
    Command{"ping_ue5_plugin", Run::async, ping_ue5_plugin},
    Command{"save_server_config", Run::async, save_server_config},
    Command{"load_server_config", Run::sync, load_server_config},
};

}  // namespace

// Stored as a count of milliseconds; sends that have already started keep the limit they read.
void set_send_time_limit(std::chrono::milliseconds limit) { send_limit_ms = limit.count(); }

std::span<const Command> plugin_client_commands() { return kPluginClientCommands; }

}  // namespace wv
