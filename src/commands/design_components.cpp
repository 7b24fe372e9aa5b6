/*
 * Creates, updates, deletes and turns into records the rows of design_components, each of which
 * belongs to one design and has a kind. Each writing handler reads its arguments from the Call and
 * checks the ids it names with require_item before it writes. It then answers the row as read back
 * through component_record, which reads columns by position in the order of kComponentColumns. A
 * new component goes after the last one of the same design and kind.
 */
#include "commands/designs.h"
#include "commands/not_found.h"
#include "lib/ids.h"

namespace wv {
namespace {

// The "input" argument of create_design_component. fields() pairs each JSON key with its member so
// that call.arg can fill it.
struct CreateComponentInput {
  std::string design_id;
  std::string kind;
  std::string name;
  std::optional<std::string> type_info;
  std::optional<std::string> default_val;
  std::optional<std::string> description;
  std::optional<std::string> blueprint_id;
  std::optional<std::string> function_id;

  static constexpr std::string_view kName = "CreateComponentInput";
  static constexpr auto fields() {
    return std::tuple{field("design_id", &CreateComponentInput::design_id),
                      field("kind", &CreateComponentInput::kind),
                      field("name", &CreateComponentInput::name),
                      field("type_info", &CreateComponentInput::type_info),
                      field("default_val", &CreateComponentInput::default_val),
                      field("description", &CreateComponentInput::description),
                      field("blueprint_id", &CreateComponentInput::blueprint_id),
                      field("function_id", &CreateComponentInput::function_id)};
  }
};

// Null and absent both keep the column: a component's texts and links are replaced, never
// cleared.
struct UpdateComponentInput {
  std::optional<std::string> name;
  std::optional<std::string> type_info;
  std::optional<std::string> default_val;
  std::optional<std::string> description;
  std::optional<std::string> blueprint_id;
  std::optional<std::string> function_id;

  static constexpr std::string_view kName = "UpdateComponentInput";
  static constexpr auto fields() {
    return std::tuple{field("name", &UpdateComponentInput::name),
                      field("type_info", &UpdateComponentInput::type_info),
                      field("default_val", &UpdateComponentInput::default_val),
                      field("description", &UpdateComponentInput::description),
                      field("blueprint_id", &UpdateComponentInput::blueprint_id),
                      field("function_id", &UpdateComponentInput::function_id)};
  }
};

// component_record reads columns by index, so this SELECT must list kComponentColumns in exactly
// that order.
ojson read_component_by_id(const Db& db, const std::string& id) {
  return component_record(
      db.one(wv::format("SELECT {} FROM design_components WHERE id = ?1", kComponentColumns), id));
}

}  // namespace

// Indexes 0 to 9 follow kComponentColumns. Columns 4 to 8 may be NULL; id, design_id, kind, name
// and order_index are read as present.
ojson component_record(const Statement& row) {
  return ojson{{"id", row.text(0)},
               {"design_id", row.text(1)},
               {"kind", row.text(2)},
               {"name", row.text(3)},
               {"type_info", row.optional_text(4)},
               {"default_val", row.optional_text(5)},
               {"description", row.optional_text(6)},
               {"blueprint_id", row.optional_text(7)},
               {"function_id", row.optional_text(8)},
               {"order_index", row.integer(9)}};
}

// The design and both optional links are checked before the id is made or anything is written.
ojson create_design_component(const Call& call) {
  const auto input = call.arg<CreateComponentInput>("input");
  const auto db = call.db();
  require_item(*db, kDesignItem, input.design_id);
  require_item(*db, kBlueprintItem, input.blueprint_id);
  require_item(*db, kFunctionItem, input.function_id);
  // The position is one past the largest order_index among components of the same design and kind.
  // With 1, 2 and 5 already taken it is 6. For the first component of a kind, COALESCE gives 0, so
  // the position is 1.
  const std::string id = new_uuid();
  // Each kind of a design keeps its own numbering.
  const std::int64_t position = next_position(
      *db,
      "SELECT COALESCE(MAX(order_index), 0) FROM design_components WHERE design_id = ?1 AND "
      "kind = ?2",
      input.design_id, input.kind);
  // The columns and the bound values ?1 to ?10 must stay in the same order.
  db->run(
      "INSERT INTO design_components (id, design_id, kind, name, type_info, default_val, "
      "description, blueprint_id, function_id, order_index) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
      "?8, ?9, ?10)",
      id, input.design_id, input.kind, input.name, input.type_info, input.default_val,
      input.description, input.blueprint_id, input.function_id, position);
  // Answers the stored row, which carries the new id and the order_index it was given.
  return read_component_by_id(*db, id);
}

// Each field that is present gets its own UPDATE, and absent fields are not touched. No timestamp
// is written, unlike update_design.
ojson update_design_component(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto input = call.arg<UpdateComponentInput>("input");
  const auto db = call.db();
  // Every id is checked before the first change, so a refused update writes nothing.
  require_item(*db, kComponentItem, id);
  require_item(*db, kBlueprintItem, input.blueprint_id);
  require_item(*db, kFunctionItem, input.function_id);
  if (input.name) {
    db->run("UPDATE design_components SET name = ?1 WHERE id = ?2", *input.name, id);
  }
  if (input.type_info) {
    db->run("UPDATE design_components SET type_info = ?1 WHERE id = ?2", *input.type_info, id);
  }
  if (input.default_val) {
    db->run("UPDATE design_components SET default_val = ?1 WHERE id = ?2", *input.default_val, id);
  }
  if (input.description) {
    db->run("UPDATE design_components SET description = ?1 WHERE id = ?2", *input.description, id);
  }
  if (input.blueprint_id) {
    db->run("UPDATE design_components SET blueprint_id = ?1 WHERE id = ?2", *input.blueprint_id,
            id);
  }
  if (input.function_id) {
    db->run("UPDATE design_components SET function_id = ?1 WHERE id = ?2", *input.function_id, id);
  }
  return read_component_by_id(*db, id);
}

// Does not check that the id exists first: an id that matches no row deletes nothing and still
// answers null.
ojson delete_design_component(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  db->run("DELETE FROM design_components WHERE id = ?1", id);
  return nullptr;
}

}  // namespace wv
