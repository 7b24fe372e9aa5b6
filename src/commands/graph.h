#pragma once

#include <string_view>

#include "commands/call.h"
#include "lib/sql.h"

namespace wv {

// The graph family's handlers, gathered into one table by graph_commands().
ojson get_function_graph(const Call& call);
ojson create_edge(const Call& call);
ojson delete_edge(const Call& call);
ojson resolve_nodes(const Call& call);
ojson search_signatures(const Call& call);
ojson apply_bgl_to_canvas(const Call& call);
ojson get_bgl_cache(const Call& call);
ojson save_bgl_cache(const Call& call);
ojson cache_pseudocode(const Call& call);

// The node-type code of a callable by its name and purity: "Br", "Mc", "Op" or "F".
std::string_view classify_node_type(std::string_view name, bool is_pure);

// Steps through a statement's rows, handing each to `add`. A row that does not read as the
// record's types is left out. A statement that fails to run fails the command; a failure while
// stepping through later rows ends the list at the rows read so far.
template <class Add>
void read_readable_rows(Statement& stmt, Add&& add) {
  for (bool first = true;; first = false) {
    try {
      if (!stmt.step()) return;
    } catch (const Error&) {
      if (first) throw;
      return;
    }
    try {
      add(stmt);
    } catch (const Error&) {
    }
  }
}

}  // namespace wv
