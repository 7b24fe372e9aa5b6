/*
 * Replaces a function's stored graph with the nodes, pins and edges of parsed text, and keeps that
 * function's cached text. apply_bgl_to_canvas reads the input through the fields() tables and
 * checks the function exists. replace_graph then deletes its nodes and writes every node with its
 * pins before any edge, because write_edge finds the new pin row ids that write_node has put into
 * a shared PinTable. The cached text and update time are written only after that transaction
 * commits. The other three commands read or upsert the cache row alone.
 */
#include <optional>
#include <unordered_map>

#include "commands/graph.h"
#include "commands/graph_read.h"
#include "commands/not_found.h"
#include "lib/ids.h"

namespace wv {
namespace {

struct ApplyPin {
  std::string bgl_id;
  std::string name;
  std::string direction;
  std::string pin_type;
  std::string container;
  std::optional<std::string> default_value;

  // fields() pairs each JSON key of the "input" argument with the member it is read into.
  static constexpr std::string_view kName = "ApplyPin";
  static constexpr auto fields() {
    return std::tuple{
        field("bgl_id", &ApplyPin::bgl_id),       field("name", &ApplyPin::name),
        field("direction", &ApplyPin::direction), field("pin_type", &ApplyPin::pin_type),
        field("container", &ApplyPin::container), field("default_value", &ApplyPin::default_value)};
  }
};

struct ApplyNode {
  std::string bgl_id;
  std::string node_type;
  std::string name;
  double x = 0;
  double y = 0;
  std::vector<ApplyPin> pins;

  static constexpr std::string_view kName = "ApplyNode";
  static constexpr auto fields() {
    return std::tuple{
        field("bgl_id", &ApplyNode::bgl_id), field("node_type", &ApplyNode::node_type),
        field("name", &ApplyNode::name),     field("x", &ApplyNode::x),
        field("y", &ApplyNode::y),           field("pins", &ApplyNode::pins)};
  }
};

struct ApplyEdge {
  std::string from_bgl_id;
  std::string to_bgl_id;

  static constexpr std::string_view kName = "ApplyEdge";
  static constexpr auto fields() {
    return std::tuple{field("from_bgl_id", &ApplyEdge::from_bgl_id),
                      field("to_bgl_id", &ApplyEdge::to_bgl_id)};
  }
};

struct ApplyBglInput {
  std::string function_id;
  std::vector<ApplyNode> nodes;
  std::vector<ApplyEdge> edges;
  // When absent, apply_bgl_to_canvas caches an empty text for the function.
  std::optional<std::string> bgl_text;

  static constexpr std::string_view kName = "ApplyBglInput";
  static constexpr auto fields() {
    return std::tuple{field("function_id", &ApplyBglInput::function_id),
                      field("nodes", &ApplyBglInput::nodes), field("edges", &ApplyBglInput::edges),
                      field("bgl_text", &ApplyBglInput::bgl_text)};
  }
};

// A pin's id in the parsed text to its new row id; a later pin with the same id wins.
using PinTable = std::unordered_map<std::string, std::string>;

void write_node(const Db& db, const std::string& function_id, const ApplyNode& node,
                PinTable& pin_ids) {
  // Every node and pin gets a fresh row id, so ids from the parsed text never reach the database
  // except through the PinTable.
  const std::string node_id = new_uuid();
  db.run(
      "INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y) VALUES (?1, ?2, "
      "?3, ?4, ?5, ?6)",
      node_id, function_id, node.node_type, node.name, node.x, node.y);
  // Counts from 0 for each node, so pins are stored in the order the input lists them.
  std::int64_t sort_order = 0;
  for (const ApplyPin& pin : node.pins) {
    const std::string pin_id = new_uuid();
    // Recorded before the insert; edges look their ends up here, which is why all nodes must be
    // written first.
    pin_ids[pin.bgl_id] = pin_id;
    db.run(
        "INSERT INTO pins (id, node_id, name, direction, pin_type, container, default_val, "
        "sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        pin_id, node_id, pin.name, pin.direction, pin.pin_type, pin.container, pin.default_value,
        sort_order++);
  }
}

// A link to a pin the input does not hold is dropped without a word. Pasted text can name the
// same two pins more than once (reroute nodes copied together share their pin ids), and a link
// written twice is still one wire: it is stored once.
void write_edge(const Db& db, const std::string& function_id, const ApplyEdge& edge,
                const PinTable& pin_ids) {
  const auto from = pin_ids.find(edge.from_bgl_id);
  // Either end missing drops the edge without a write or an error.
  if (from == pin_ids.end()) return;
  const auto to = pin_ids.find(edge.to_bgl_id);
  if (to == pin_ids.end()) return;
  db.run(
      "INSERT OR IGNORE INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES (?1, ?2, ?3, "
      "?4)",
      new_uuid(), function_id, from->second, to->second);
}

// The old graph goes and the new one comes in one transaction: a failure part-way leaves the
// previous graph whole rather than half replaced.
void replace_graph(const Db& db, const ApplyBglInput& input) {
  Transaction tx(db);
  // The function's nodes go before the new ones come in, so the function holds exactly the input's
  // graph once committed.
  db.run("DELETE FROM nodes WHERE function_id = ?1", input.function_id);
  PinTable pin_ids;
  for (const ApplyNode& node : input.nodes) write_node(db, input.function_id, node, pin_ids);
  // Runs only after every node, so an edge may reach a pin of a node listed after its first end's
  // node.
  for (const ApplyEdge& edge : input.edges) write_edge(db, input.function_id, edge, pin_ids);
  tx.commit();
}

// The cached text and the update time follow the graph; their failures do not undo it.
template <class... Values>
void run_ignoring_failure(const Db& db, std::string_view sql, const Values&... values) {
  // Only Error is swallowed; any other exception still leaves the command.
  try {
    db.run(sql, values...);
  } catch (const Error&) {
  }
}

}  // namespace

ojson apply_bgl_to_canvas(const Call& call) {
  const auto input = call.arg<ApplyBglInput>("input");
  const auto db = call.db();
  // Checked before the transaction, so an unknown function id fails with nothing deleted.
  require_item(*db, kFunctionItem, input.function_id);
  replace_graph(*db, input);
  run_ignoring_failure(*db,
                       "INSERT OR REPLACE INTO bgl_cache (function_id, bgl_text) VALUES (?1, ?2)",
                       input.function_id, input.bgl_text.value_or(""));
  run_ignoring_failure(*db, "UPDATE functions SET updated_at = strftime('%s', 'now') WHERE id = ?1",
                       input.function_id);
  return nullptr;
}

ojson get_bgl_cache(const Call& call) {
  const auto function_id = call.arg<std::string>("functionId");
  const auto db = call.db();
  const std::optional<BglCache> cache = read_bgl_cache(*db, function_id);
  // No cache row answers null; with no require_item here, an unknown function id answers null too.
  if (!cache) return nullptr;
  return ojson{{"bgl_text", cache->bgl_text}, {"pseudo_text", cache->pseudo_text}};
}

ojson save_bgl_cache(const Call& call) {
  const auto function_id = call.arg<std::string>("functionId");
  const auto bgl_text = call.arg<std::string>("bglText");
  const auto db = call.db();
  require_item(*db, kFunctionItem, function_id);
  // On conflict only bgl_text and the time change, so the cached pseudo_text is kept.
  db->run(
      "INSERT INTO bgl_cache (function_id, bgl_text, updated_at) VALUES (?1, ?2, unixepoch()) ON "
      "CONFLICT(function_id) DO UPDATE SET bgl_text = excluded.bgl_text, updated_at = unixepoch()",
      function_id, bgl_text);
  return nullptr;
}

ojson cache_pseudocode(const Call& call) {
  const auto function_id = call.arg<std::string>("functionId");
  const auto pseudo_text = call.arg<std::string>("pseudoText");
  const auto db = call.db();
  require_item(*db, kFunctionItem, function_id);
  // A new row starts with an empty bgl_text; an existing one keeps its bgl_text and takes the new
  // pseudo_text.
  db->run(
      "INSERT INTO bgl_cache (function_id, bgl_text, pseudo_text, updated_at) VALUES (?1, '', ?2, "
      "unixepoch()) ON CONFLICT(function_id) DO UPDATE SET pseudo_text = excluded.pseudo_text, "
      "updated_at = unixepoch()",
      function_id, pseudo_text);
  return nullptr;
}

}  // namespace wv
