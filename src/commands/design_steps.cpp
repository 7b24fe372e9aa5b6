#include "commands/designs.h"
#include "commands/not_found.h"
#include "commands/text_bases.h"
#include "lib/ids.h"

namespace wv {
namespace {

struct CreateStepInput {
  std::string design_id;
  std::optional<std::string> parent_id;
  std::string title;
  std::optional<std::string> pseudocode;
  std::optional<std::string> instructions;
  std::optional<std::string> blueprint_id;
  std::optional<std::string> function_id;

  static constexpr std::string_view kName = "CreateStepInput";
  static constexpr auto fields() {
    return std::tuple{field("design_id", &CreateStepInput::design_id),
                      field("parent_id", &CreateStepInput::parent_id),
                      field("title", &CreateStepInput::title),
                      field("pseudocode", &CreateStepInput::pseudocode),
                      field("instructions", &CreateStepInput::instructions),
                      field("blueprint_id", &CreateStepInput::blueprint_id),
                      field("function_id", &CreateStepInput::function_id)};
  }
};

// Only the links tell an absent field (keep) from a null one (clear); the texts can only be
// replaced.
struct UpdateStepInput {
  std::optional<std::string> title;
  std::optional<std::string> pseudocode;
  std::optional<std::string> instructions;
  std::optional<std::optional<std::string>> blueprint_id;
  std::optional<std::optional<std::string>> function_id;
  std::optional<bool> completed;

  static constexpr std::string_view kName = "UpdateStepInput";
  static constexpr auto fields() {
    return std::tuple{field("title", &UpdateStepInput::title),
                      field("pseudocode", &UpdateStepInput::pseudocode),
                      field("instructions", &UpdateStepInput::instructions),
                      field("blueprint_id", &UpdateStepInput::blueprint_id),
                      field("function_id", &UpdateStepInput::function_id),
                      field("completed", &UpdateStepInput::completed)};
  }
};

// The hashes of the texts as the caller read them; see require_texts.
struct StepTextBases {
  std::optional<TextHash> pseudocode;
  std::optional<TextHash> instructions;

  static constexpr std::string_view kName = "StepTextBases";
  static constexpr bool kOnlyKnownFields = true;
  static constexpr auto fields() {
    return std::tuple{field("pseudocode", &StepTextBases::pseudocode),
                      field("instructions", &StepTextBases::instructions)};
  }
};

ojson read_step_by_id(const Db& db, const std::string& id) {
  return step_record(
      db.one(wv::format("SELECT {} FROM design_steps WHERE id = ?1", kStepColumns), id));
}

}  // namespace

ojson step_record(const Statement& row) {
  return ojson{{"id", row.text(0)},
               {"design_id", row.text(1)},
               {"parent_id", row.optional_text(2)},
               {"title", row.text(3)},
               {"pseudocode", row.optional_text(4)},
               {"instructions", row.optional_text(5)},
               {"blueprint_id", row.optional_text(6)},
               {"function_id", row.optional_text(7)},
               {"completed", row.flag(8)},
               {"order_index", row.integer(9)}};
}

ojson create_design_step(const Call& call) {
  const auto input = call.arg<CreateStepInput>("input");
  const auto db = call.db();
  // The ids are checked in the transaction that writes, so what they name is still there.
  Transaction transaction(*db);
  require_item(*db, kDesignItem, input.design_id);
  // A step deleted takes its sub-steps along, so a parent in another design would take this one
  // out of a design nobody touched.
  require_item(*db, kDesignStepItem, input.parent_id, input.design_id);
  require_item(*db, kBlueprintItem, input.blueprint_id);
  require_item(*db, kFunctionItem, input.function_id);
  const std::string id = new_uuid();
  // Siblings count on their own; "IS" lets a missing parent match the top-level steps.
  const std::int64_t position = next_position(
      *db,
      "SELECT COALESCE(MAX(order_index), 0) FROM design_steps WHERE design_id = ?1 AND "
      "parent_id IS ?2",
      input.design_id, input.parent_id);
  db->run(
      "INSERT INTO design_steps (id, design_id, parent_id, title, pseudocode, instructions, "
      "blueprint_id, function_id, order_index) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
      id, input.design_id, input.parent_id, input.title, input.pseudocode, input.instructions,
      input.blueprint_id, input.function_id, position);
  transaction.commit();
  return read_step_by_id(*db, id);
}

ojson update_design_step(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto input = call.arg<UpdateStepInput>("input");
  const auto bases = call.arg<std::optional<StepTextBases>>("baseHashes");
  const auto db = call.db();
  // Sent with bases, the update is checked and written whole or not at all.
  std::optional<Transaction> whole;
  if (bases) whole.emplace(*db);
  // Every id is checked before the first change, so a refused update writes nothing.
  require_item(*db, kStepItem, id);
  require_item(*db, kBlueprintItem, input.blueprint_id.value_or(std::nullopt));
  require_item(*db, kFunctionItem, input.function_id.value_or(std::nullopt));
  if (bases) require_texts(*db, "design_steps", id, *bases);
  if (input.title) {
    db->run("UPDATE design_steps SET title = ?1 WHERE id = ?2", *input.title, id);
  }
  if (input.pseudocode) {
    db->run("UPDATE design_steps SET pseudocode = ?1 WHERE id = ?2", *input.pseudocode, id);
  }
  if (input.instructions) {
    db->run("UPDATE design_steps SET instructions = ?1 WHERE id = ?2", *input.instructions, id);
  }
  if (input.blueprint_id) {
    db->run("UPDATE design_steps SET blueprint_id = ?1 WHERE id = ?2", *input.blueprint_id, id);
  }
  if (input.function_id) {
    db->run("UPDATE design_steps SET function_id = ?1 WHERE id = ?2", *input.function_id, id);
  }
  if (input.completed) {
    db->run("UPDATE design_steps SET completed = ?1 WHERE id = ?2", *input.completed, id);
  }
  ojson step = read_step_by_id(*db, id);
  if (whole) whole->commit();
  return step;
}

ojson delete_design_step(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  db->run("DELETE FROM design_steps WHERE id = ?1", id);
  return nullptr;
}

}  // namespace wv
