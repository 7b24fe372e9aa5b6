#include "lib/database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/graph_read.h"
#include "lib/format.h"
#include "lib/json.h"
#include "server/ingest.h"
#include "server/payload.h"
#include "support/fixture.h"

namespace wv {
namespace {

using Columns = std::vector<std::string>;

// Every user table and named index with its columns, in file order.
std::map<std::string, Columns> layout(const Db& db) {
  std::map<std::string, Columns> out;
  // Leaves out SQLite's own objects and the shadow tables behind fts_nodes, keeping fts_nodes
  // itself.
  Statement tables = db.prepare(
      "SELECT name FROM sqlite_schema WHERE type IN ('table', 'index') AND name NOT LIKE "
      "'sqlite_%' AND name NOT LIKE 'fts_nodes_%'");
  while (tables.step()) {
    const std::string name = tables.text(0);
    // Describes each column as name, type, not-null flag and default, with '-' for no default, as
    // in "sort_order INTEGER 1 0".
    Statement columns = db.prepare(
        "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || "
        "ifnull(dflt_value, '-') FROM pragma_table_info(?1)");
    columns.bind(name);
    Columns list;
    while (columns.step()) list.push_back(columns.text(0));
    // An index has no table_info rows, so its indexed column names are read instead.
    if (list.empty()) {
      Statement index = db.prepare("SELECT name FROM pragma_index_info(?1)");
      index.bind(name);
      while (index.step()) list.push_back(index.text(0));
    }
    out[name] = list;
  }
  return out;
}

// The oldest layout the program ever wrote: the first nine tables without their later columns.
constexpr const char* kOldestLayout = R"sql(
CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT NOT NULL, directory TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()), updated_at INTEGER NOT NULL DEFAULT (unixepoch()));
CREATE TABLE blueprints (id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE, name TEXT NOT NULL,
  bp_class TEXT, ue_path TEXT, archived INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()), updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
  UNIQUE(project_id, name));
CREATE TABLE functions (id TEXT PRIMARY KEY,
  blueprint_id TEXT NOT NULL REFERENCES blueprints(id) ON DELETE CASCADE, name TEXT NOT NULL,
  is_event INTEGER NOT NULL DEFAULT 0, archived INTEGER NOT NULL DEFAULT 0, notes TEXT,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()), updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
  UNIQUE(blueprint_id, name));
CREATE TABLE variables (id TEXT PRIMARY KEY,
  blueprint_id TEXT NOT NULL REFERENCES blueprints(id) ON DELETE CASCADE, name TEXT NOT NULL,
  var_type TEXT NOT NULL, default_value TEXT, category TEXT, is_replicated INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()), UNIQUE(blueprint_id, name));
CREATE TABLE cards (id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  kind TEXT NOT NULL DEFAULT 'note' CHECK(kind IN ('bug','feature','note','design')),
  status TEXT NOT NULL DEFAULT 'open' CHECK(status IN ('open','in_progress','done')),
  title TEXT NOT NULL, body TEXT, blueprint_id TEXT REFERENCES blueprints(id) ON DELETE SET NULL,
  function_id TEXT REFERENCES functions(id) ON DELETE SET NULL,
  created_by TEXT NOT NULL DEFAULT 'user' CHECK(created_by IN ('user','ai')),
  created_at INTEGER NOT NULL DEFAULT (unixepoch()), updated_at INTEGER NOT NULL DEFAULT (unixepoch()));
INSERT INTO projects (id, name, directory) VALUES ('p', 'P', 'P');
INSERT INTO blueprints (id, project_id, name) VALUES ('b1', 'p', 'BP_One'), ('b2', 'p', 'BP_Two');
INSERT INTO functions (id, blueprint_id, name) VALUES ('f', 'b1', 'Tick');
INSERT INTO cards (id, project_id, title) VALUES ('c1', 'p', 'first'), ('c2', 'p', 'second');
)sql";

class DatabaseTest : public ::testing::Test {
 protected:
  // Every file lives in the test's own temporary directory.
  std::string path(const char* name) const { return (dir_.path() / name).string(); }
  test::TempDir dir_;
};

TEST_F(DatabaseTest, NewFileHasEveryTableAndIndex) {
  const Db db = open_database(path("new.db"));
  const auto tables = layout(db);
  const char* expected[] = {"projects",
                            "blueprints",
                            "bp_groups",
                            "functions",
                            "variables",
                            "nodes",
                            "pins",
                            "edges",
                            "bgl_cache",
                            "node_signatures",
                            "cards",
                            "designs",
                            "design_components",
                            "design_steps",
                            "cpp_classes",
                            "cpp_methods",
                            "fts_nodes",
                            "idx_blueprints_project",
                            "idx_functions_blueprint",
                            "idx_variables_blueprint",
                            "idx_nodes_function",
                            "idx_pins_node",
                            "idx_edges_function",
                            "idx_edges_from_pin",
                            "idx_edges_to_pin",
                            "idx_sigs_project",
                            "idx_cards_project",
                            "idx_cards_order",
                            "idx_designs_project",
                            "idx_design_components_design",
                            "idx_design_steps_design",
                            "idx_design_steps_parent",
                            "idx_bp_groups_project",
                            "idx_cpp_classes_project",
                            "idx_cpp_methods_class"};
  // Only presence is checked, so an added table does not fail this.
  for (const char* name : expected) EXPECT_TRUE(tables.contains(name)) << name;
  // The last column of each table is the one its latest step adds.
  EXPECT_EQ(tables.at("cpp_classes").back(), "impl TEXT 0 -");
  EXPECT_EQ(tables.at("blueprints").back(), "sort_order INTEGER 1 0");
  EXPECT_EQ(tables.at("functions").back(), "completed INTEGER 1 0");

  // journal_mode answers the mode in effect for the file.
  Statement mode = db.prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.text(0), "wal");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM fts_nodes").integer(0), 0);
}

TEST_F(DatabaseTest, EveryOpenSetsTheConnectionSettings) {
  open_database(path("s.db"));
  const Db db = open_database(path("s.db"));
  struct Setting {
    const char* pragma;
    std::int64_t value;
  };
  // synchronous 1 is NORMAL.
  const Setting settings[] = {
      {"PRAGMA foreign_keys", 1}, {"PRAGMA busy_timeout", 5000}, {"PRAGMA synchronous", 1}};
  for (const auto& s : settings) EXPECT_EQ(db.one(s.pragma).integer(0), s.value) << s.pragma;
}

TEST_F(DatabaseTest, ReopeningChangesNothing) {
  const auto first = layout(open_database(path("a.db")));
  // A second open of a current file must change no table, column or index.
  const auto second = layout(open_database(path("a.db")));
  EXPECT_EQ(first, second);
}

TEST_F(DatabaseTest, OldFileIsUpgradedToTheNewLayout) {
  {
    // A plain Db applies no schema. The scope closes it before the upgrade opens the file.
    const Db old(path("old.db"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    old.exec(kOldestLayout);
  }
  const Db upgraded = open_database(path("old.db"));
  auto old_layout = layout(upgraded);
  auto new_layout = layout(open_database(path("new.db")));
  // Columns that older files lacked come last there; everything else keeps its place.
  for (auto* tables : {&old_layout, &new_layout}) {
    std::sort((*tables)["functions"].begin(), (*tables)["functions"].end());
  }
  // This also covers tables and indexes that the old file lacked entirely.
  EXPECT_EQ(old_layout, new_layout);

  // Existing rows keep their order as positions, and get the new columns' defaults.
  Statement cards = upgraded.prepare("SELECT id, order_index, rowid FROM cards ORDER BY id");
  while (cards.step()) EXPECT_EQ(cards.integer(1), cards.integer(2)) << cards.text(0);
  Statement bps = upgraded.prepare("SELECT sort_order, rowid, completed, notes FROM blueprints");
  while (bps.step()) {
    EXPECT_EQ(bps.integer(0), bps.integer(1));
    EXPECT_EQ(bps.integer(2), 0);
    EXPECT_TRUE(bps.is_null(3));
  }
  const Statement fn = upgraded.one("SELECT source, completed FROM functions WHERE id = 'f'");
  // Functions that already existed are marked with source "ue5".
  EXPECT_EQ(fn.text(0), "ue5");
  EXPECT_EQ(fn.integer(1), 0);
}

// A delete looks up the rows that link to what it deletes by the link's column, and so does an
// export for a function's cards: each such look-up goes through an index, in a new file and in an
// upgraded one alike, so its cost does not grow with other projects' rows.
TEST_F(DatabaseTest, EveryLinkIsLookedUpThroughAnIndex) {
  {
    const Db old(path("old.db"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    old.exec(kOldestLayout);
  }
  for (const char* file : {"new.db", "old.db"}) {
    const Db db = open_database(path(file));
    // Lists every foreign-key column of every table.
    Statement links = db.prepare(
        "SELECT t.name, k.\"from\" FROM sqlite_schema t, pragma_foreign_key_list(t.name) k "
        "WHERE t.type = 'table'");
    int count = 0;
    while (links.step()) {
      ++count;
      const std::string table = links.text(0);
      const std::string column = links.text(1);
      // Fixed names of the schema, read back from it.
      Statement plan = db.prepare(
          wv::format("EXPLAIN QUERY PLAN SELECT 1 FROM {} WHERE {} = ?1", table, column));
      std::string steps;
      while (plan.step()) steps += plan.text(3) + "; ";
      EXPECT_EQ(steps.find("SCAN"), std::string::npos)
          << file << ": " << table << "." << column << ": " << steps;
    }
    // Guards against the query finding no links and passing for that reason.
    EXPECT_GT(count, 20) << file;
  }
}

// A file written before node and pin ids were scoped to their function holds the ids the
// plug-in sent as row ids. It opens with its graph as it was, and the writes of the scoped ids
// meet those rows without taking any of them.
TEST_F(DatabaseTest, AFileFromBeforeScopedIdsKeepsItsGraphs) {
  {
    const Db before = open_database(path("unscoped.db"));
    // Dropping the sent_id columns turns a current file into one of the older layout, whose rows
    // use the plug-in's ids as row ids.
    before.exec(R"sql(
      ALTER TABLE nodes DROP COLUMN sent_id;
      ALTER TABLE pins DROP COLUMN sent_id;
      INSERT INTO projects (id, name, directory) VALUES ('p', 'P', 'P');
      INSERT INTO blueprints (id, project_id, name) VALUES ('b', 'p', 'BP_Door');
      INSERT INTO functions (id, blueprint_id, name) VALUES ('f', 'b', 'Open');
      INSERT INTO nodes (id, function_id, node_type, display_name) VALUES ('n1', 'f', 'Seq', 'A'),
        ('n2', 'f', 'Seq', 'B');
      INSERT INTO pins (id, node_id, name, direction, pin_type) VALUES
        ('n1-out', 'n1', 'out', 'output', 'exec'), ('n2-in', 'n2', 'in', 'input', 'exec');
      INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES ('e', 'f', 'n1-out', 'n2-in');
    )sql");
  }
  const Db db = open_database(path("unscoped.db"));
  // Reopening restores the dropped columns.
  EXPECT_EQ(layout(db), layout(open_database(path("new.db"))));
  const json graph = read_function_graph<json>(db, "f", BadRow::fails);
  EXPECT_EQ(graph["nodes"][1]["id"], "n2");
  EXPECT_EQ(graph["nodes"][1]["pins"][0]["id"], "n2-in");
  EXPECT_EQ(graph["edges"], json::parse(R"([{"id": "e", "from_node": "n1", "from_pin": "n1-out",
                                             "to_node": "n2", "to_pin": "n2-in"}])"));

  // Posts the same graph that the plug-in would send. Edges are given as from node, from pin, to
  // node, to pin.
  const auto post = [&](const char* blueprint) {
    std::string body = std::string(R"({"project": "P", "blueprint": ")") + blueprint +
                       R"(", "functions": [{"name": "Open", "nodes": [
        {"id": "n1", "node_type": "Seq", "name": "A", "x": 0, "y": 0, "pins": [
          {"id": "n1-out", "name": "out", "direction": "output", "pin_type": "exec"}]},
        {"id": "n2", "node_type": "Seq", "name": "B", "x": 0, "y": 0, "pins": [
          {"id": "n2-in", "name": "in", "direction": "input", "pin_type": "exec"}]}],
        "edges": [["n1", "n1-out", "n2", "n2-in"]]}]})";
    Transaction tx(db);
    save_blueprint_payload(db, read_blueprint_payload(body), body);
    tx.commit();
  };
  // A save may give edges new ids, so these are compared without them.
  const auto without_edge_ids = [&](const char* function_id) {
    json g = read_function_graph<json>(db, function_id, BadRow::fails);
    for (json& edge : g["edges"]) edge.erase("id");
    return g;
  };
  json expected = graph;
  expected["edges"][0].erase("id");
  post("BP_DoorCopy");
  // Saving a copy with the same sent ids leaves f's rows, edge ids included, as they were.
  EXPECT_EQ(read_function_graph<json>(db, "f", BadRow::fails), graph);
  // The old rows' own function, posted again, shows the same ids.
  post("BP_Door");
  EXPECT_EQ(without_edge_ids("f"), expected);
  // After the repost, every node row has a sent_id.
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM nodes WHERE sent_id IS NULL").integer(0), 0);
}

// Earlier programs cached BGL text with rounded and cut values. A file of theirs opens with that
// text dropped wherever a graph is stored, so the next read writes it again from the graph; the
// pseudocode stays, and text written after the upgrade stays through later opens.
TEST_F(DatabaseTest, BglCachedByEarlierWritersIsDroppedWhereAGraphIsStored) {
  {
    const Db before = open_database(path("cached.db"));
    before.exec(R"sql(
      PRAGMA user_version = 0;
      INSERT INTO projects (id, name, directory) VALUES ('p', 'P', 'P');
      INSERT INTO blueprints (id, project_id, name) VALUES ('b', 'p', 'BP');
      INSERT INTO functions (id, blueprint_id, name) VALUES ('graph', 'b', 'Tick'),
        ('text', 'b', 'Typed');
      INSERT INTO nodes (id, function_id, node_type, display_name) VALUES ('n', 'graph', 'F', 'Delay');
      INSERT INTO bgl_cache (function_id, bgl_text, pseudo_text) VALUES
        ('graph', '  in  float "Duration" = 0.02', 'Delay(0.02)'),
        ('text', '  in  float "Duration" = 0.02', NULL);
    )sql");
  }
  const auto cached = [&](const Db& db, const char* function_id) {
    const std::optional<BglCache> cache = read_bgl_cache(db, function_id);
    return cache ? cache->bgl_text + " | " + cache->pseudo_text.value_or("-") : "none";
  };
  {
    const Db db = open_database(path("cached.db"));
    // Function 'graph' has a node, so its BGL text is dropped and its pseudocode kept.
    EXPECT_EQ(cached(db, "graph"), " | Delay(0.02)");
    // Function 'text' has no nodes, so its text stays.
    EXPECT_EQ(cached(db, "text"), "  in  float \"Duration\" = 0.02 | -");
    db.run("UPDATE bgl_cache SET bgl_text = ?1 WHERE function_id = 'graph'",
           "  in  float \"Duration\" = 0.016667");
  }
  const Db db = open_database(path("cached.db"));
  // The second open drops nothing, because the text was written after the upgrade.
  EXPECT_EQ(cached(db, "graph"), "  in  float \"Duration\" = 0.016667 | Delay(0.02)");
}

TEST_F(DatabaseTest, AFailedStepKeepsEarlierStepsAndALaterOpenFinishes) {
  {
    const Db old(path("stuck.db"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The two rows in cards give the numbering step rows to number.
    old.exec(kOldestLayout);
    // Without a rowid the cards cannot be numbered, so the step that adds their position fails.
    old.exec(R"sql(
      CREATE TABLE cards_keyed (id TEXT PRIMARY KEY, project_id TEXT NOT NULL, title TEXT NOT NULL)
        WITHOUT ROWID;
      DROP TABLE cards;
      ALTER TABLE cards_keyed RENAME TO cards;
      CREATE TABLE cpp_classes (id TEXT PRIMARY KEY, project_id TEXT NOT NULL, name TEXT NOT NULL,
        parent TEXT, file_path TEXT NOT NULL, header TEXT NOT NULL,
        created_at INTEGER NOT NULL DEFAULT (unixepoch()),
        updated_at INTEGER NOT NULL DEFAULT (unixepoch()));
    )sql");
  }
  EXPECT_THROW(open_database(path("stuck.db")), Error);
  {
    const Db half(path("stuck.db"), SQLITE_OPEN_READWRITE);
    // Steps before the failing one stay applied.
    EXPECT_TRUE(column_exists(half, "pins", "hidden"));
    EXPECT_TRUE(column_exists(half, "variables", "is_local"));
    // The position column and its numbering land together or not at all.
    EXPECT_FALSE(column_exists(half, "cards", "order_index"));
    // A step after the failing one was never reached.
    EXPECT_FALSE(column_exists(half, "blueprints", "group_id"));
    // With the keyless cards table gone, the next open can create cards afresh.
    half.exec("DROP TABLE cards;");
  }
  const Db done = open_database(path("stuck.db"));
  for (const auto& [table, column] : {std::pair{"cards", "order_index"},
                                      {"design_steps", "instructions"},
                                      {"blueprints", "sort_order"},
                                      {"cpp_classes", "impl"}}) {
    // Every step up to the last has now run, including the one that failed.
    EXPECT_TRUE(column_exists(done, table, column)) << table << "." << column;
  }
}

TEST_F(DatabaseTest, OpenFailuresAnswerTheEnginesMessage) {
  const std::string missing = path("no/such/folder/x.db");
  try {
    open_database(missing);
    FAIL() << "opened a file in a missing folder";
  } catch (const Error& e) {
    // The message carries the path it could not open.
    EXPECT_EQ(e.message, "unable to open database file: " + missing);
  }

  // Text longer than a file header, so SQLite rejects the file itself.
  std::ofstream(path("text.db")) << "this is not a database, just some words that fill a page";
  try {
    open_database(path("text.db"));
    FAIL() << "opened a text file";
  } catch (const Error& e) {
    EXPECT_EQ(e.message, "file is not a database");
  }
}

struct ConstraintCase {
  const char* sql;
  const char* message;
};

TEST_F(DatabaseTest, ConstraintsAnswerTheEnginesText) {
  const Db db = open_database(path("c.db"));
  db.exec(R"sql(
    INSERT INTO projects (id, name, directory) VALUES ('p', 'P', 'P');
    INSERT INTO blueprints (id, project_id, name) VALUES ('b', 'p', 'BP');
    INSERT INTO functions (id, blueprint_id, name) VALUES ('f', 'b', 'Fn');
    INSERT INTO nodes (id, function_id, node_type, display_name) VALUES ('n', 'f', 'F', 'N');
    INSERT INTO pins (id, node_id, name, direction, pin_type) VALUES ('a', 'n', 'A', 'input', 'exec'),
      ('o', 'n', 'O', 'output', 'exec');
    INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES ('e', 'f', 'o', 'a');
    INSERT INTO bp_groups (id, project_id, name) VALUES ('g', 'p', 'G');
    INSERT INTO designs (id, project_id, title) VALUES ('d', 'p', 'D');
  )sql");
  // Each statement breaks one CHECK, UNIQUE or foreign-key rule, and SQLite's own text comes back.
  // A foreign-key failure names no column.
  const ConstraintCase cases[] = {
      {"INSERT INTO pins (id, node_id, name, direction, pin_type) VALUES ('x', 'n', 'X', 'both', "
       "'exec')",
       "CHECK constraint failed: direction IN ('input','output')"},
      {"INSERT INTO cards (id, project_id, title, kind) VALUES ('c', 'p', 'T', 'idea')",
       "CHECK constraint failed: kind IN ('bug','feature','note','design')"},
      {"INSERT INTO cards (id, project_id, title, status) VALUES ('c', 'p', 'T', 'later')",
       "CHECK constraint failed: status IN ('open','in_progress','done')"},
      {"INSERT INTO cards (id, project_id, title, created_by) VALUES ('c', 'p', 'T', 'bot')",
       "CHECK constraint failed: created_by IN ('user','ai')"},
      {"INSERT INTO design_components (id, design_id, kind, name) VALUES ('x', 'd', 'class', 'X')",
       "CHECK constraint failed: kind IN "
       "('variable','local_var','macro','dispatcher','custom_event','struct','enum','interface')"},
      {"INSERT INTO projects (id, name, directory) VALUES ('q', 'Q', 'P')",
       "UNIQUE constraint failed: projects.directory"},
      {"INSERT INTO blueprints (id, project_id, name) VALUES ('b2', 'p', 'BP')",
       "UNIQUE constraint failed: blueprints.project_id, blueprints.name"},
      {"INSERT INTO functions (id, blueprint_id, name) VALUES ('f2', 'b', 'Fn')",
       "UNIQUE constraint failed: functions.blueprint_id, functions.name"},
      {"INSERT INTO bp_groups (id, project_id, name) VALUES ('g2', 'p', 'G')",
       "UNIQUE constraint failed: bp_groups.project_id, bp_groups.name"},
      {"INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES ('e2', 'f', 'o', 'a')",
       "UNIQUE constraint failed: edges.from_pin_id, edges.to_pin_id"},
      {"INSERT INTO blueprints (id, project_id, name) VALUES ('b3', 'nope', 'X')",
       "FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    try {
      db.exec(c.sql);
      // ADD_FAILURE, unlike FAIL, lets the remaining cases run.
      ADD_FAILURE() << "accepted: " << c.sql;
    } catch (const Error& e) {
      EXPECT_EQ(e.message, c.message) << c.sql;
    }
  }
}

TEST_F(DatabaseTest, DeletingAProjectRemovesEverythingItOwns) {
  const Db db = open_database(path("d.db"));
  // The delete runs after every owned row is in, reaching owned rows up to three links away, such
  // as pins through node, function and blueprint.
  db.exec(R"sql(
    INSERT INTO projects (id, name, directory) VALUES ('p', 'P', 'P'), ('other', 'O', 'O');
    INSERT INTO bp_groups (id, project_id, name) VALUES ('g', 'p', 'G');
    INSERT INTO blueprints (id, project_id, name, group_id) VALUES ('b', 'p', 'BP', 'g');
    INSERT INTO functions (id, blueprint_id, name) VALUES ('f', 'b', 'Fn');
    INSERT INTO variables (id, blueprint_id, name, var_type) VALUES ('v', 'b', 'V', 'int');
    INSERT INTO nodes (id, function_id, node_type, display_name) VALUES ('n', 'f', 'F', 'N');
    INSERT INTO pins (id, node_id, name, direction, pin_type) VALUES ('a', 'n', 'A', 'input', 'exec'),
      ('o', 'n', 'O', 'output', 'exec');
    INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES ('e', 'f', 'o', 'a');
    INSERT INTO bgl_cache (function_id, bgl_text) VALUES ('f', '# BGL v2.0');
    INSERT INTO node_signatures (id, project_id, func_name, class_path, pins_json, source)
      VALUES ('s', 'p', 'Fn', '', '[]', 'catalog');
    INSERT INTO cards (id, project_id, title, function_id) VALUES ('c', 'p', 'T', 'f');
    INSERT INTO designs (id, project_id, title) VALUES ('d', 'p', 'D');
    INSERT INTO design_components (id, design_id, kind, name) VALUES ('dc', 'd', 'macro', 'M');
    INSERT INTO design_steps (id, design_id, title) VALUES ('ds', 'd', 'S');
    INSERT INTO design_steps (id, design_id, parent_id, title) VALUES ('ds2', 'd', 'ds', 'Sub');
    INSERT INTO cpp_classes (id, project_id, name, file_path, header) VALUES ('k', 'p', 'A', 'a.h', '');
    INSERT INTO cpp_methods (id, class_id, name, signature) VALUES ('m', 'k', 'F', 'void F()');
    DELETE FROM projects WHERE id = 'p';
  )sql");
  const char* tables[] = {"blueprints",      "bp_groups",   "functions",  "variables",
                          "nodes",           "pins",        "edges",      "bgl_cache",
                          "node_signatures", "cards",       "designs",    "design_components",
                          "design_steps",    "cpp_classes", "cpp_methods"};
  for (const char* table : tables) {
    Statement count = db.prepare(std::string("SELECT COUNT(*) FROM ") + table);
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 0) << table;
  }
  // The other project stays.
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM projects").integer(0), 1);
}

TEST_F(DatabaseTest, DeletingAFunctionClearsLinksAndRemovesItsGraph) {
  const Db db = open_database(path("f.db"));
  db.exec(R"sql(
    INSERT INTO projects (id, name, directory) VALUES ('p', 'P', 'P');
    INSERT INTO bp_groups (id, project_id, name) VALUES ('g', 'p', 'G');
    INSERT INTO blueprints (id, project_id, name, group_id) VALUES ('b', 'p', 'BP', 'g');
    INSERT INTO functions (id, blueprint_id, name) VALUES ('f', 'b', 'Fn');
    INSERT INTO functions (id, blueprint_id, name, parent_id) VALUES ('child', 'b', 'Fn2', 'f');
    INSERT INTO cards (id, project_id, title, blueprint_id, function_id) VALUES ('c', 'p', 'T', 'b', 'f');
    INSERT INTO variables (id, blueprint_id, name, var_type, function_id, is_local)
      VALUES ('lv', 'b', 'L', 'int', 'f', 1);
    DELETE FROM functions WHERE id = 'f';
    DELETE FROM bp_groups WHERE id = 'g';
  )sql");
  // A child function loses its parent link rather than being deleted.
  EXPECT_TRUE(db.one("SELECT parent_id FROM functions WHERE id = 'child'").is_null(0));
  const Statement card = db.one("SELECT blueprint_id, function_id FROM cards WHERE id = 'c'");
  EXPECT_EQ(card.text(0), "b");
  // The card keeps its blueprint but loses the deleted function.
  EXPECT_TRUE(card.is_null(1));
  // The function's local variable goes with it.
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM variables").integer(0), 0);
  // Deleting the group leaves the blueprint in place with no group.
  EXPECT_TRUE(db.one("SELECT group_id FROM blueprints WHERE id = 'b'").is_null(0));
}

}  // namespace
}  // namespace wv
