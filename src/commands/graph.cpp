#include "commands/graph.h"

#include <array>

#include "commands/dispatcher.h"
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

ojson read_nodes(const Db& db, const std::string& function_id) {
  Statement stmt = db.prepare(
      "SELECT id, node_type, display_name, pos_x, pos_y, extra FROM nodes WHERE function_id = ?1 "
      "ORDER BY rowid");
  stmt.bind(function_id);
  ojson nodes = ojson::array();
  read_readable_rows(stmt, [&](const Statement& row) {
    ojson node{{"id", row.text(0)},     {"node_type", row.text(1)}, {"name", row.text(2)},
               {"x", row.real(3)},      {"y", row.real(4)},         {"extra", row.optional_text(5)},
               {"pins", ojson::array()}};
    nodes.push_back(std::move(node));
  });
  return nodes;
}

ojson read_pins(const Db& db, const std::string& node_id) {
  Statement stmt = db.prepare(
      "SELECT id, name, direction, pin_type, sub_type, default_val FROM pins WHERE node_id = ?1 "
      "ORDER BY sort_order, rowid");
  stmt.bind(node_id);
  ojson pins = ojson::array();
  read_readable_rows(stmt, [&](const Statement& row) {
    // Links are told only by the edges, so a pin never lists them itself.
    ojson pin{{"id", row.text(0)},
              {"name", row.text(1)},
              {"direction", row.text(2)},
              {"pin_type", row.text(3)},
              {"sub_type", row.optional_text(4)},
              {"default_value", row.optional_text(5)},
              {"linked_to", ojson::array()}};
    pins.push_back(std::move(pin));
  });
  return pins;
}

ojson read_edges(const Db& db, const std::string& function_id) {
  Statement stmt = db.prepare(
      "SELECT e.id, fp.node_id, e.from_pin_id, tp.node_id, e.to_pin_id\n"
      "             FROM edges e\n"
      "             JOIN pins fp ON fp.id = e.from_pin_id\n"
      "             JOIN pins tp ON tp.id = e.to_pin_id\n"
      "             WHERE e.function_id = ?1");
  stmt.bind(function_id);
  ojson edges = ojson::array();
  read_readable_rows(stmt, [&](const Statement& row) {
    ojson edge{{"id", row.text(0)},
               {"from_node", row.text(1)},
               {"from_pin", row.text(2)},
               {"to_node", row.text(3)},
               {"to_pin", row.text(4)}};
    edges.push_back(std::move(edge));
  });
  return edges;
}

// The clipboard text is optional in every way: no function, NULL or a failing read give null.
std::optional<std::string> read_raw_content(const Db& db, const std::string& function_id) {
  try {
    return db.one("SELECT raw_content FROM functions WHERE id = ?1", function_id).optional_text(0);
  } catch (const Error&) {
    return std::nullopt;
  }
}

constexpr std::array kCommands = {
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

}  // namespace

ojson get_function_graph(const Call& call) {
  const auto function_id = call.arg<std::string>("functionId");
  const auto db = call.db();
  ojson nodes = read_nodes(*db, function_id);
  for (ojson& node : nodes) node["pins"] = read_pins(*db, node["id"].get<std::string>());
  ojson edges = read_edges(*db, function_id);
  return ojson{{"nodes", std::move(nodes)},
               {"edges", std::move(edges)},
               {"raw_content", read_raw_content(*db, function_id)}};
}

ojson create_edge(const Call& call) {
  const auto input = call.arg<CreateEdgeInput>("input");
  const auto db = call.db();
  const std::string id = new_uuid();
  db->run("INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES (?1, ?2, ?3, ?4)", id,
          input.function_id, input.from_pin_id, input.to_pin_id);
  return id;
}

ojson delete_edge(const Call& call) {
  const auto edge_id = call.arg<std::string>("edgeId");
  const auto db = call.db();
  db->run("DELETE FROM edges WHERE id = ?1", edge_id);
  return nullptr;
}

std::span<const Command> graph_commands() { return kCommands; }

}  // namespace wv
