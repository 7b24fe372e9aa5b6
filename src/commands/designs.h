#pragma once

#include <cstdint>
#include <string_view>

#include "commands/call.h"
#include "lib/rows.h"
#include "lib/sql.h"

namespace wv {

// Records of a design's parts, as get_design_full and their own commands answer them.
inline constexpr std::string_view kComponentColumns =
    "id, design_id, kind, name, type_info, default_val, description, blueprint_id, function_id, "
    "order_index";
inline constexpr std::string_view kStepColumns =
    "id, design_id, parent_id, title, pseudocode, instructions, blueprint_id, function_id, "
    "completed, order_index";

ojson component_record(const Statement& row);
ojson step_record(const Statement& row);

// One past the largest position the query finds. A failing query places the row first rather
// than failing the command.
template <class... Values>
std::int64_t next_position(const Db& db, std::string_view sql, const Values&... values) {
  return first_integer(db, sql, values...).value_or(0) + 1;
}

ojson create_design_component(const Call& call);
ojson update_design_component(const Call& call);
ojson delete_design_component(const Call& call);

ojson create_design_step(const Call& call);
ojson update_design_step(const Call& call);
ojson delete_design_step(const Call& call);

}  // namespace wv
