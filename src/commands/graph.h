#pragma once

#include <string_view>

#include "commands/call.h"
#include "lib/rows.h"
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

}  // namespace wv
