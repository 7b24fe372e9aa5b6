/*
 * Turns requests into HttpAnswers for the route table: relays pass a compacted JSON body on as an
 * application event, the Blueprint post parses and stores a payload, and the lookups read the
 * database. Parsing runs before the database mutex is taken, so a malformed post never waits for
 * the lock. Each database step runs under that mutex, and a thrown Error becomes a text answer:
 * 422 for a body at fault, 500 for a failed statement, while a lookup that finds nothing answers
 * 404.
 */
#include "server/handlers.h"

#include <mutex>

#include "lib/fatal.h"
#include "lib/format.h"
#include "lib/json.h"
#include "lib/utf8.h"
#include "server/ingest.h"
#include "server/lookups.h"
#include "server/payload.h"

namespace wv {
namespace {

// Only this many leading bytes of an unparsable body are logged; substr clamps a shorter body to
// its full length.
constexpr std::size_t kPreviewBytes = 500;

// Every JSON answer has status 200; failures go through text_answer with their own status.
HttpAnswer json_answer(const ojson& value) {
  return {200, to_json_text(value), "application/json"};
}

HttpAnswer text_answer(int status, std::string text) {
  return {status, std::move(text), "text/plain; charset=utf-8"};
}

// Any one JSON value is relayed as it is; everything else as the empty object. The value is
// written out while it is read, so no document is built whatever its shape.
std::string notification_payload(std::string_view body) {
  std::string payload;
  // A body that opens with these three bytes is relayed as {} even when the rest is valid JSON.
  if (body.starts_with("\xEF\xBB\xBF") || !write_compact_json(body, payload)) return "{}";
  return payload;
}

// The event goes out before the answer, and the answer is {"ok":true} whatever the body held, so a
// malformed body still gets 200.
HttpAnswer relay(const ServerState& state, std::string_view event, std::string_view body) {
  state.app->emit_text(event, notification_payload(body));
  return json_answer(ojson{{"ok", true}});
}

// The pointer points into the map and lives as long as the query; an empty value still counts as
// present, so only a missing key gives 400.
const std::string* query_value(const Query& query, const std::string& key) {
  const auto it = query.find(key);
  return it == query.end() ? nullptr : &it->second;
}

}  // namespace

HttpAnswer handle_ping() { return json_answer(ojson{{"app", "wirevane"}, {"version", "2.0"}}); }

HttpAnswer handle_functions_changed(const ServerState& state, std::string body) {
  return relay(state, "functions-changed", body);
}

HttpAnswer handle_canvas_update(const ServerState& state, std::string body) {
  return relay(state, "canvas-update", body);
}

HttpAnswer handle_blueprint_post(const ServerState& state, std::string body) {
  log_line(wv::format("[Wirevane] POST /blueprint \u2014 {} bytes", body.size()));
  BlueprintPayload payload;
  try {
    payload = read_blueprint_payload(body);
  } catch (const Error& e) {
    log_line(wv::format("[Wirevane] JSON parse error: {}", log_value(e.message)));
    log_line(wv::format("[Wirevane] Body preview: {}", utf8_lossy(body.substr(0, kPreviewBytes))));
    return text_answer(422, wv::format("JSON error: {}", e.message));
  }
  // Counted once here and reused for the log, the event and the answer.
  const std::size_t functions = payload.functions.size();
  log_line(wv::format("[Wirevane] project='{}' blueprint='{}' functions={}",
                      log_value(payload.project), log_value(payload.blueprint), functions));

  // Held until the answer is built, so a page that reacts to the event sees the committed rows
  // before the next post can change them.
  const std::lock_guard lock(state.db->mutex);
  std::string blueprint_id;
  try {
    // commit is reached only when every write succeeded; any throw from the save leaves the block
    // before it.
    Transaction transaction(state.db->db);
    blueprint_id = save_blueprint_payload(state.db->db, payload, body);
    transaction.commit();
  } catch (const RepeatedId& e) {
    log_line(wv::format("[Wirevane] Refused: {}", log_value(e.message)));
    return text_answer(422, e.message);
  } catch (const Error& e) {
    log_line(wv::format("[Wirevane] DB save error: {}", e.message));
    return text_answer(500, e.message);
  }
  log_line(wv::format("[Wirevane] Saved blueprint_id={}", blueprint_id));
  state.app->emit("blueprint-received", json{{"blueprint", payload.blueprint},
                                             {"blueprint_id", blueprint_id},
                                             {"functions", functions},
                                             {"project", payload.project}});
  return json_answer(ojson{{"blueprint_id", blueprint_id}, {"functions", functions}, {"ok", true}});
}

HttpAnswer handle_node_info(const ServerState& state, const Query& query) {
  const std::string* name = query_value(query, "function");
  if (!name) return text_answer(400, "Missing 'function' query param");
  const std::lock_guard lock(state.db->mutex);
  try {
    // Returns from inside the try; only an empty result falls through to 404, and a thrown Error
    // never does.
    if (auto info = find_node_info(state.db->db, *name)) return json_answer(*info);
  } catch (const Error& e) {
    return text_answer(500, e.message);
  }
  return text_answer(404,
                     wv::format("Node '{}' not found in signatures or imported blueprints", *name));
}

HttpAnswer handle_cpp_classes(const ServerState& state, const Query& query) {
  const std::string* project_id = query_value(query, "project_id");
  if (!project_id) return text_answer(400, "Missing 'project_id' query param");
  const std::lock_guard lock(state.db->mutex);
  try {
    // An unknown project answers 200 with an empty list, since the listing has no not-found case.
    return json_answer(list_cpp_class_summaries(state.db->db, *project_id));
  } catch (const Error& e) {
    return text_answer(500, e.message);
  }
}

HttpAnswer handle_cpp_class(const ServerState& state, const Query& query) {
  const std::string* id = query_value(query, "id");
  if (!id) return text_answer(400, "Missing 'id' query param");
  const std::lock_guard lock(state.db->mutex);
  try {
    // A class that cannot be read answers 404, but a failure reading its methods escapes the
    // lookup and answers 500.
    if (auto detail = find_cpp_class_detail(state.db->db, *id)) return json_answer(*detail);
  } catch (const Error& e) {
    return text_answer(500, e.message);
  }
  return text_answer(404, wv::format("Class '{}' not found", *id));
}

}  // namespace wv
