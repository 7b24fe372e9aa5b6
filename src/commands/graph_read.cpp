/*
 * Turns one function's rows into a graph document, as json or ojson. read_function_graph reads the
 * nodes, keeping each node's row id beside its shown form, then each node's pins by that row id,
 * then the edges joined through their pins to the nodes at both ends. Every id given out is the
 * stored sent id where there is one, else the row id, so edges name their ends exactly as the
 * nodes and pins do.
 */
#include "commands/graph_read.h"

#include <utility>
#include <vector>

#include "lib/rows.h"

namespace wv {
namespace {

// With left_out, read_readable_rows passes over rows that do not read; otherwise every row goes to
// add as it is stepped, none skipped, so one that does not read fails the whole read.
template <class Add>
void read_rows(Statement& stmt, BadRow bad_row, Add&& add) {
  if (bad_row == BadRow::left_out) {
    read_readable_rows(stmt, add);
    return;
  }
  while (stmt.step()) add(std::as_const(stmt));
}

// A node or pin is shown by the id the editor sent for it, unique within its function, or by its
// row id when the program made it; the page and the export name them so.
template <class Json>
struct Nodes {
  Json shown = Json::array();
  std::vector<std::string> row_ids;  // beside each shown node, for reading its pins
};

template <class Json>
Nodes<Json> read_nodes(const Db& db, const std::string& function_id, BadRow bad_row) {
  // ORDER BY rowid gives nodes in the order they were stored; the last column is the row id that
  // the pins hang from.
  Statement stmt = db.prepare(
      "SELECT ifnull(sent_id, id), node_type, display_name, pos_x, pos_y, extra, id FROM nodes "
      "WHERE function_id = ?1 ORDER BY rowid");
  stmt.bind(function_id);
  Nodes<Json> nodes;
  read_rows(stmt, bad_row, [&](const Statement& row) {
    Json node{{"id", row.text(0)}, {"node_type", row.text(1)}, {"name", row.text(2)},
              {"x", row.real(3)},  {"y", row.real(4)},         {"extra", row.optional_text(5)}};
    // row_ids and shown grow together, so index i names the same node in both, which
    // read_function_graph relies on when it attaches pins.
    nodes.row_ids.push_back(row.text(6));
    nodes.shown.push_back(std::move(node));
  });
  return nodes;
}

template <class Json>
Json read_pins(const Db& db, const std::string& node_id) {
  Statement stmt = db.prepare(
      "SELECT ifnull(sent_id, id), name, direction, pin_type, sub_type, default_val FROM pins "
      "WHERE node_id = ?1 ORDER BY sort_order, rowid");
  stmt.bind(node_id);
  Json pins = Json::array();
  read_readable_rows(stmt, [&](const Statement& row) {
    pins.push_back(Json{{"id", row.text(0)},
                        {"name", row.text(1)},
                        {"direction", row.text(2)},
                        {"pin_type", row.text(3)},
                        {"sub_type", row.optional_text(4)},
                        {"default_value", row.optional_text(5)}});
  });
  return pins;
}

template <class Json>
Json read_edges(const Db& db, const std::string& function_id, BadRow bad_row) {
  // Each end is joined through its pin to its node; an edge whose pin or node row is gone drops
  // out of these inner joins rather than failing.
  Statement stmt = db.prepare(
      "SELECT e.id, ifnull(fn.sent_id, fn.id), ifnull(fp.sent_id, fp.id), ifnull(tn.sent_id, "
      "tn.id), ifnull(tp.sent_id, tp.id) FROM edges e JOIN pins fp ON fp.id = e.from_pin_id JOIN "
      "nodes fn ON fn.id = fp.node_id JOIN pins tp ON tp.id = e.to_pin_id JOIN nodes tn ON tn.id = "
      "tp.node_id WHERE e.function_id = ?1");
  stmt.bind(function_id);
  Json edges = Json::array();
  read_rows(stmt, bad_row, [&](const Statement& row) {
    edges.push_back(Json{{"id", row.text(0)},
                         {"from_node", row.text(1)},
                         {"from_pin", row.text(2)},
                         {"to_node", row.text(3)},
                         {"to_pin", row.text(4)}});
  });
  return edges;
}

}  // namespace

template <class Json>
Json read_function_graph(const Db& db, const std::string& function_id, BadRow bad_row) {
  Nodes<Json> nodes = read_nodes<Json>(db, function_id, bad_row);
  // One pins query per node, so a graph of 3 nodes runs 5 statements in all.
  for (std::size_t i = 0; i < nodes.row_ids.size(); ++i) {
    nodes.shown[i]["pins"] = read_pins<Json>(db, nodes.row_ids[i]);
  }
  return Json{{"nodes", std::move(nodes.shown)},
              {"edges", read_edges<Json>(db, function_id, bad_row)}};
}

std::optional<BglCache> read_bgl_cache(const Db& db, const std::string& function_id) {
  return first_row(
      db, "SELECT bgl_text, pseudo_text FROM bgl_cache WHERE function_id = ?1",
      [](const Statement& row) {
        return BglCache{row.text(0), row.optional_text(1)};
      },
      function_id);
}

// The template is defined only here, so these two are the only Json types callers can use.
template json read_function_graph<json>(const Db&, const std::string&, BadRow);
template ojson read_function_graph<ojson>(const Db&, const std::string&, BadRow);

}  // namespace wv
