#include "commands/graph.h"

#include <array>

#include "commands/dispatcher.h"
#include "commands/graph_read.h"
#include "commands/not_found.h"
#include "lib/ids.h"

namespace wv {
namespace {

struct CreateEdgeInput {
  std::string function_id;
  std::string from_pin_id;
  std::string to_pin_id;

  static constexpr std::string_view kName = "CreateEdgeInput";
  static constexpr auto fields() {
    return std::tuple{field("function_id", &CreateEdgeInput::function_id),
                      field("from_pin_id", &CreateEdgeInput::from_pin_id),
                      field("to_pin_id", &CreateEdgeInput::to_pin_id)};
  }
};

constexpr std::array kGraphCommands = {
    Command{"get_function_graph", Run::sync, get_function_graph},
    Command{"create_edge", Run::sync, create_edge},
    Command{"delete_edge", Run::sync, delete_edge},
    Command{"resolve_nodes", Run::sync, resolve_nodes},
    Command{"search_signatures", Run::sync, search_signatures},
    Command{"apply_bgl_to_canvas", Run::sync, apply_bgl_to_canvas},
    Command{"get_bgl_cache", Run::sync, get_bgl_cache},
    Command{"save_bgl_cache", Run::sync, save_bgl_cache},
    Command{"cache_pseudocode", Run::sync, cache_pseudocode},
};

// The canvas names a pin as get_function_graph shows it: by the id the editor sent, which is
// stored scoped to the function, or by its row id.
std::string stored_pin_id(const Db& db, const std::string& function_id, const std::string& shown) {
  std::string scoped = ScopedIds(function_id).of(shown);
  return first_text(db, "SELECT id FROM pins WHERE id = ?1", scoped) ? scoped : shown;
}

// The row of one of this function's pins: a wire never joins two graphs.
std::string own_pin_id(const Db& db, const std::string& function_id, const std::string& shown) {
  std::string id = stored_pin_id(db, function_id, shown);
  require_item(db, kPinItem, id);
  if (!first_text(db,
                  "SELECT p.id FROM pins p JOIN nodes n ON n.id = p.node_id WHERE p.id = ?1 AND "
                  "n.function_id = ?2",
                  id, function_id)) {
    throw Error(wv::format("Pin not in this function: {}", shown));
  }
  return id;
}

}  // namespace

ojson get_function_graph(const Call& call) {
  const auto function_id = call.arg<std::string>("functionId");
  const auto db = call.db();
  ojson graph = read_function_graph<ojson>(*db, function_id, BadRow::left_out);
  // Links are told only by the edges, so a pin never lists them itself.
  for (ojson& node : graph["nodes"]) {
    for (ojson& pin : node["pins"]) pin["linked_to"] = ojson::array();
  }
  // The clipboard text is optional in every way: no function, NULL or a failing read give null.
  graph["raw_content"] =
      first_text(*db, "SELECT raw_content FROM functions WHERE id = ?1", function_id);
  return graph;
}

ojson create_edge(const Call& call) {
  const auto input = call.arg<CreateEdgeInput>("input");
  const auto db = call.db();
  require_item(*db, kFunctionItem, input.function_id);
  const std::string from = own_pin_id(*db, input.function_id, input.from_pin_id);
  const std::string to = own_pin_id(*db, input.function_id, input.to_pin_id);
  const std::string id = new_uuid();
  db->run("INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES (?1, ?2, ?3, ?4)", id,
          input.function_id, from, to);
  return id;
}

ojson delete_edge(const Call& call) {
  const auto edge_id = call.arg<std::string>("edgeId");
  const auto db = call.db();
  db->run("DELETE FROM edges WHERE id = ?1", edge_id);
  return nullptr;
}

std::span<const Command> graph_commands() { return kGraphCommands; }

}  // namespace wv
