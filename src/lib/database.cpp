#include "lib/database.h"

#include "lib/format.h"
#include "lib/schema.h"

namespace wv {
namespace {

struct Step {
  // Empty for a step that always runs; else the column whose absence runs it.
  const char* table;
  const char* column;
  const char* sql;
  // An ALTER paired with an UPDATE runs as one transaction, so a failure cannot leave the
  // column added but its rows unnumbered.
  bool atomic = false;
  // Or the index whose absence runs it.
  const char* index = nullptr;
  // Or, for a step that mends rows rather than the layout, the file version it brings the file
  // to: it runs while the file's version is lower, and sets it in its own transaction.
  int version = 0;
};

const Step kSteps[] = {
    {nullptr, nullptr, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"},
    {nullptr, nullptr, schema::kMainSchema},
    {"functions", "raw_content", "ALTER TABLE functions ADD COLUMN raw_content TEXT;"},
    {"functions", "parent_id",
     "ALTER TABLE functions ADD COLUMN parent_id TEXT REFERENCES functions(id) ON DELETE SET "
     "NULL;"},
    {"functions", "source", "ALTER TABLE functions ADD COLUMN source TEXT NOT NULL DEFAULT 'ue5';"},
    {"pins", "hidden", "ALTER TABLE pins ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0;"},
    {"variables", "function_id",
     "ALTER TABLE variables ADD COLUMN function_id TEXT REFERENCES functions(id) ON DELETE "
     "CASCADE;"},
    {"variables", "is_local",
     "ALTER TABLE variables ADD COLUMN is_local INTEGER NOT NULL DEFAULT 0;"},
    {nullptr, nullptr, schema::kCards},
    {"cards", "order_index",
     "ALTER TABLE cards ADD COLUMN order_index INTEGER NOT NULL DEFAULT 0; UPDATE cards SET "
     "order_index = rowid;",
     true},
    // The board's order read from an index: sorted, each card's row was copied whole, a
    // description of megabytes with it.
    {nullptr, nullptr,
     "CREATE INDEX IF NOT EXISTS idx_cards_order ON cards(project_id, order_index, created_at);"},
    {nullptr, nullptr, schema::kDesigns},
    {"design_steps", "instructions", "ALTER TABLE design_steps ADD COLUMN instructions TEXT;"},
    {nullptr, nullptr, schema::kGroups},
    {"blueprints", "group_id",
     "ALTER TABLE blueprints ADD COLUMN group_id TEXT REFERENCES bp_groups(id) ON DELETE SET "
     "NULL;"},
    {"blueprints", "completed",
     "ALTER TABLE blueprints ADD COLUMN completed INTEGER NOT NULL DEFAULT 0;"},
    {"blueprints", "notes", "ALTER TABLE blueprints ADD COLUMN notes TEXT;"},
    {"blueprints", "widget_tree", "ALTER TABLE blueprints ADD COLUMN widget_tree TEXT;"},
    {"blueprints", "data_table", "ALTER TABLE blueprints ADD COLUMN data_table TEXT;"},
    {"blueprints", "asset_type", "ALTER TABLE blueprints ADD COLUMN asset_type TEXT;"},
    {"blueprints", "sort_order",
     "ALTER TABLE blueprints ADD COLUMN sort_order INTEGER NOT NULL DEFAULT 0; UPDATE blueprints "
     "SET sort_order = rowid;",
     true},
    {"functions", "completed",
     "ALTER TABLE functions ADD COLUMN completed INTEGER NOT NULL DEFAULT 0;"},
    {nullptr, nullptr, schema::kCppClasses},
    {nullptr, nullptr, schema::kVariableScope, true, "idx_variables_local_name"},
    // The id the editor sent for a node or pin, whose row id is then scoped to its function; NULL
    // where the row id is the one shown (rows the program made, rows stored before the scoping).
    {"nodes", "sent_id", "ALTER TABLE nodes ADD COLUMN sent_id TEXT;"},
    {"pins", "sent_id", "ALTER TABLE pins ADD COLUMN sent_id TEXT;"},
    {nullptr, nullptr, schema::kLinkIndexes},
    // Earlier BGL writers rounded and cut values, and the cache kept their text: applied back it
    // changed the graph. Where a graph is stored the next read writes the text again from it; a
    // function without one keeps its text, all that is known of it.
    {.sql = "UPDATE bgl_cache SET bgl_text = '' WHERE function_id IN (SELECT function_id FROM "
            "nodes);",
     .atomic = true,
     .version = 1},
};

bool index_exists(const Db& db, const char* name) {
  Statement stmt =
      db.prepare("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND name = ?1");
  stmt.bind(name);
  return stmt.step() && stmt.integer(0) > 0;
}

void run_step(const Db& db, const Step& step) {
  if (step.table && column_exists(db, step.table, step.column)) return;
  if (step.index && index_exists(db, step.index)) return;
  if (step.version && db.one("PRAGMA user_version").integer(0) >= step.version) return;
  if (!step.atomic) {
    db.exec(step.sql);
    return;
  }
  Transaction tx(db);
  db.exec(step.sql);
  if (step.version) db.exec(wv::format("PRAGMA user_version = {};", step.version));
  tx.commit();
}

}  // namespace

bool column_exists(const Db& db, std::string_view table, std::string_view column) {
  // Table and column are fixed names of the program, never input.
  try {
    Statement stmt = db.prepare(
        wv::format("SELECT COUNT(*) FROM pragma_table_info('{}') WHERE name='{}'", table, column));
    return stmt.step() && stmt.integer(0) > 0;
  } catch (const Error&) {
    return false;
  }
}

Db open_database(const std::string& path) {
  Db db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  sqlite3_extended_result_codes(db.handle(), 1);
  sqlite3_busy_timeout(db.handle(), 5000);
  // Imports and large Blueprints write indexes keyed by random ids all over; with the engine's
  // 2 MiB of pages a long transaction spills dirty pages and reads them back again and again,
  // so its time grows faster than its rows.
  db.exec(wv::format("PRAGMA cache_size = -{}", kBulkCacheKib));
  for (const Step& step : kSteps) run_step(db, step);
  // The implementation column came last; an old file that refuses it still opens.
  if (!column_exists(db, "cpp_classes", "impl")) {
    try {
      db.exec("ALTER TABLE cpp_classes ADD COLUMN impl TEXT;");
    } catch (const Error&) {
    }
  }
  return db;
}

}  // namespace wv
