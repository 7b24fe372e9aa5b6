/*
 * Command handlers for designs: a list with step counts, create, update with an optional hash
 * check of the texts, delete, and get_design_full, which gathers a design with its components and
 * steps. The file also builds the design command table, which includes the component and step
 * handlers defined beside it. design_record reads columns by position, so every query that feeds
 * it must select the seven design columns in the same order.
 */
#include "commands/designs.h"

#include <array>

#include "commands/dispatcher.h"
#include "commands/not_found.h"
#include "commands/text_bases.h"
#include "lib/ids.h"

namespace wv {
namespace {

// project_id and title are required; overview and notes may be left out.
struct CreateDesignInput {
  std::string project_id;
  std::string title;
  std::optional<std::string> overview;
  std::optional<std::string> notes;

  static constexpr std::string_view kName = "CreateDesignInput";
  static constexpr auto fields() {
    return std::tuple{field("project_id", &CreateDesignInput::project_id),
                      field("title", &CreateDesignInput::title),
                      field("overview", &CreateDesignInput::overview),
                      field("notes", &CreateDesignInput::notes)};
  }
};

// A field left out keeps its column, and a field that is present replaces it.
struct UpdateDesignInput {
  std::optional<std::string> title;
  std::optional<std::string> overview;
  std::optional<std::string> notes;

  static constexpr std::string_view kName = "UpdateDesignInput";
  static constexpr auto fields() {
    return std::tuple{field("title", &UpdateDesignInput::title),
                      field("overview", &UpdateDesignInput::overview),
                      field("notes", &UpdateDesignInput::notes)};
  }
};

// The hashes of the texts as the caller read them; see require_texts.
struct DesignTextBases {
  std::optional<TextHash> overview;
  std::optional<TextHash> notes;

  static constexpr std::string_view kName = "DesignTextBases";
  static constexpr bool kOnlyKnownFields = true;
  static constexpr auto fields() {
    return std::tuple{field("overview", &DesignTextBases::overview),
                      field("notes", &DesignTextBases::notes)};
  }
};

// Only the design list counts steps; every other answer carries 0 and 0.
ojson design_record(const Statement& row, std::int64_t step_count = 0,
                    std::int64_t completed_count = 0) {
  // Indexes 0 to 6 follow the column lists of read_design_by_id and list_designs. The update
  // handler sets updated_at from unixepoch(), so timestamps are in Unix seconds.
  return ojson{{"id", row.text(0)},
               {"project_id", row.text(1)},
               {"title", row.text(2)},
               {"overview", row.optional_text(3)},
               {"notes", row.optional_text(4)},
               {"created_at", row.integer(5)},
               {"updated_at", row.integer(6)},
               {"step_count", step_count},
               {"completed_count", completed_count}};
}

ojson read_design_by_id(const Db& db, const std::string& id) {
  return design_record(db.one(
      "SELECT id, project_id, title, overview, notes, created_at, updated_at FROM designs WHERE "
      "id = ?1",
      id));
}

// Lists the designs of one project, oldest first. step_count counts every step with the design's
// id, nested ones included, and completed_count counts those with completed = 1. Three steps with
// one of them done give 3 and 1.
ojson list_designs(const Call& call) {
  const auto project_id = call.arg<std::string>("projectId");
  const auto db = call.db();
  Statement stmt = db->prepare(
      "SELECT d.id, d.project_id, d.title, d.overview, d.notes, d.created_at, d.updated_at, "
      "(SELECT COUNT(*) FROM design_steps s WHERE s.design_id = d.id) AS step_count, "
      "(SELECT COUNT(*) FROM design_steps s WHERE s.design_id = d.id AND s.completed = 1) AS "
      "completed_count "
      "FROM designs d WHERE d.project_id = ?1 ORDER BY d.created_at ASC");
  stmt.bind(project_id);
  ojson list = ojson::array();
  while (stmt.step()) list.push_back(design_record(stmt, stmt.integer(7), stmt.integer(8)));
  return list;
}

ojson create_design(const Call& call) {
  const auto input = call.arg<CreateDesignInput>("input");
  const auto db = call.db();
  // The project is checked before the id is made, so a missing project writes nothing.
  require_item(*db, kProjectItem, input.project_id);
  const std::string id = new_uuid();
  db->run(
      "INSERT INTO designs (id, project_id, title, overview, notes) VALUES (?1, ?2, ?3, ?4, ?5)",
      id, input.project_id, input.title, input.overview, input.notes);
  return read_design_by_id(*db, id);
}

ojson update_design(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto input = call.arg<UpdateDesignInput>("input");
  const auto bases = call.arg<std::optional<DesignTextBases>>("baseHashes");
  const auto db = call.db();
  // Sent with bases, the update is checked and written whole or not at all.
  std::optional<Transaction> whole;
  // Without bases, each UPDATE stands on its own, and a throw partway leaves the fields before it
  // written. With bases, the transaction is committed only after the final read, so any throw
  // before that leaves it uncommitted.
  if (bases) whole.emplace(*db);
  require_item(*db, kDesignItem, id);
  // Runs after the existence check and before any UPDATE, so the hashes are compared with the
  // texts as they were before this call.
  if (bases) require_texts(*db, "designs", id, *bases);
  if (input.title) {
    // Each field that changes also sets updated_at to the current Unix time.
    db->run("UPDATE designs SET title = ?1, updated_at = unixepoch() WHERE id = ?2", *input.title,
            id);
  }
  if (input.overview) {
    db->run("UPDATE designs SET overview = ?1, updated_at = unixepoch() WHERE id = ?2",
            *input.overview, id);
  }
  if (input.notes) {
    db->run("UPDATE designs SET notes = ?1, updated_at = unixepoch() WHERE id = ?2", *input.notes,
            id);
  }
  // Read before the commit, so the answer shows what this update wrote.
  ojson design = read_design_by_id(*db, id);
  if (whole) whole->commit();
  return design;
}

// Does not check that the id exists: an id that matches no row still answers null.
ojson delete_design(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  // Components and steps go with it by cascade.
  db->run("DELETE FROM designs WHERE id = ?1", id);
  return nullptr;
}

ojson get_design_full(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  // Checked first, so an unknown id fails through require_item and not at db.one, which expects a
  // row.
  require_item(*db, kDesignItem, id);
  ojson design = read_design_by_id(*db, id);

  // Components are grouped by kind and then ordered by their per-kind order_index.
  Statement components = db->prepare(
      wv::format("SELECT {} FROM design_components WHERE design_id = ?1 ORDER BY kind, order_index",
                 kComponentColumns));
  components.bind(id);
  ojson component_list = ojson::array();
  while (components.step()) component_list.push_back(component_record(components));

  // One flat list; the page builds the tree from parent_id.
  Statement steps = db->prepare(wv::format(
      "SELECT {} FROM design_steps WHERE design_id = ?1 ORDER BY order_index", kStepColumns));
  steps.bind(id);
  ojson step_list = ojson::array();
  while (steps.step()) step_list.push_back(step_record(steps));

  return ojson{{"design", std::move(design)},
               {"components", std::move(component_list)},
               {"steps", std::move(step_list)}};
}

// Every entry runs synchronously, on the command thread, one at a time. Names are keys across all
// families in dispatcher.cpp.
constexpr std::array kDesignCommands = {
    Command{"list_designs", Run::sync, list_designs},
    Command{"create_design", Run::sync, create_design},
    Command{"update_design", Run::sync, update_design},
    Command{"delete_design", Run::sync, delete_design},
    Command{"get_design_full", Run::sync, get_design_full},
    Command{"create_design_component", Run::sync, create_design_component},
    Command{"update_design_component", Run::sync, update_design_component},
    Command{"delete_design_component", Run::sync, delete_design_component},
    Command{"create_design_step", Run::sync, create_design_step},
    Command{"update_design_step", Run::sync, update_design_step},
    Command{"delete_design_step", Run::sync, delete_design_step},
};

}  // namespace

std::span<const Command> design_commands() { return kDesignCommands; }

}  // namespace wv
