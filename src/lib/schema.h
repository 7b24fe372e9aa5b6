/*
 * Holds the database layout as SQL scripts, each a batch of several statements to be run in one go
 * rather than prepared one at a time. The first script sets the journal mode and foreign-key
 * enforcement, then creates the core tables; the later ones add cards, designs, groups and C++
 * classes, each referring to tables the earlier scripts create, so they must run after them. Most
 * statements use IF NOT EXISTS and can run again without harm. The variable-scope rebuild is
 * different: it creates, copies, drops and renames without that guard, so it can only run once. It
 * also copies function_id and is_local, so the variables table must already hold those columns
 * when it runs.
 */
#pragma once

// The table definitions, in the order the migration steps create them.
namespace wv::schema {

// Deleting a project cascades through blueprints to functions, variables, nodes, pins, edges and
// cached text, and to its signatures, while a function's parent_id only becomes NULL when the
// parent goes. foreign_keys is a per-connection setting in SQLite, so it holds only on the
// connection that runs this script, whereas WAL mode is stored in the database file. In
// node_signatures a NULL class_path never equals another NULL, so two rows with the same project
// and func_name and no class path both pass the uniqueness rule. fts_nodes reads its text from
// nodes by rowid, and this script adds no triggers to keep that index in step.
inline constexpr const char* kMainSchema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS projects (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  directory TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()),
  updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE IF NOT EXISTS blueprints (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  bp_class TEXT,
  ue_path TEXT,
  archived INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()),
  updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
  UNIQUE(project_id, name)
);
CREATE TABLE IF NOT EXISTS functions (
  id TEXT PRIMARY KEY,
  blueprint_id TEXT NOT NULL REFERENCES blueprints(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  is_event INTEGER NOT NULL DEFAULT 0,
  archived INTEGER NOT NULL DEFAULT 0,
  notes TEXT,
  raw_content TEXT,
  parent_id TEXT REFERENCES functions(id) ON DELETE SET NULL,
  source TEXT NOT NULL DEFAULT 'ue5',
  created_at INTEGER NOT NULL DEFAULT (unixepoch()),
  updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
  UNIQUE(blueprint_id, name)
);
CREATE TABLE IF NOT EXISTS variables (
  id TEXT PRIMARY KEY,
  blueprint_id TEXT NOT NULL REFERENCES blueprints(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  var_type TEXT NOT NULL,
  default_value TEXT,
  category TEXT,
  is_replicated INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()),
  UNIQUE(blueprint_id, name)
);
CREATE TABLE IF NOT EXISTS nodes (
  id TEXT PRIMARY KEY,
  function_id TEXT NOT NULL REFERENCES functions(id) ON DELETE CASCADE,
  node_type TEXT NOT NULL,
  display_name TEXT NOT NULL,
  pos_x REAL NOT NULL DEFAULT 0,
  pos_y REAL NOT NULL DEFAULT 0,
  extra TEXT
);
CREATE TABLE IF NOT EXISTS pins (
  id TEXT PRIMARY KEY,
  node_id TEXT NOT NULL REFERENCES nodes(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  direction TEXT NOT NULL CHECK(direction IN ('input','output')),
  pin_type TEXT NOT NULL,
  sub_type TEXT,
  container TEXT,
  default_val TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS edges (
  id TEXT PRIMARY KEY,
  function_id TEXT NOT NULL REFERENCES functions(id) ON DELETE CASCADE,
  from_pin_id TEXT NOT NULL REFERENCES pins(id) ON DELETE CASCADE,
  to_pin_id TEXT NOT NULL REFERENCES pins(id) ON DELETE CASCADE,
  UNIQUE(from_pin_id, to_pin_id)
);
CREATE TABLE IF NOT EXISTS bgl_cache (
  function_id TEXT PRIMARY KEY REFERENCES functions(id) ON DELETE CASCADE,
  bgl_text TEXT NOT NULL,
  pseudo_text TEXT,
  updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE IF NOT EXISTS node_signatures (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  func_name TEXT NOT NULL,
  class_path TEXT,
  is_pure INTEGER NOT NULL DEFAULT 0,
  pins_json TEXT NOT NULL,
  source TEXT NOT NULL,
  updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
  UNIQUE(project_id, func_name, class_path)
);
CREATE INDEX IF NOT EXISTS idx_blueprints_project ON blueprints(project_id);
CREATE INDEX IF NOT EXISTS idx_functions_blueprint ON functions(blueprint_id);
CREATE INDEX IF NOT EXISTS idx_variables_blueprint ON variables(blueprint_id);
CREATE INDEX IF NOT EXISTS idx_nodes_function ON nodes(function_id);
CREATE INDEX IF NOT EXISTS idx_pins_node ON pins(node_id);
CREATE INDEX IF NOT EXISTS idx_edges_function ON edges(function_id);
CREATE INDEX IF NOT EXISTS idx_edges_from_pin ON edges(from_pin_id);
CREATE INDEX IF NOT EXISTS idx_edges_to_pin ON edges(to_pin_id);
CREATE INDEX IF NOT EXISTS idx_sigs_project ON node_signatures(project_id);
CREATE VIRTUAL TABLE IF NOT EXISTS fts_nodes USING fts5(display_name, content='nodes', content_rowid='rowid');
)sql";

// kind, status and created_by accept only the listed words, and an insert with any other value
// fails the CHECK. A card outlives the Blueprint or function it points to, because the link only
// becomes NULL, but it is deleted with its project.
inline constexpr const char* kCards = R"sql(
CREATE TABLE IF NOT EXISTS cards (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  kind TEXT NOT NULL DEFAULT 'note' CHECK(kind IN ('bug','feature','note','design')),
  status TEXT NOT NULL DEFAULT 'open' CHECK(status IN ('open','in_progress','done')),
  title TEXT NOT NULL,
  body TEXT,
  blueprint_id TEXT REFERENCES blueprints(id) ON DELETE SET NULL,
  function_id TEXT REFERENCES functions(id) ON DELETE SET NULL,
  created_by TEXT NOT NULL DEFAULT 'user' CHECK(created_by IN ('user','ai')),
  created_at INTEGER NOT NULL DEFAULT (unixepoch()),
  updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE INDEX IF NOT EXISTS idx_cards_project ON cards(project_id);
)sql";

// Deleting a design removes its components and steps. A step's parent_id cascades too, so deleting
// one step removes every step beneath it, however deep. Links to Blueprints and functions only
// become NULL, so a design survives changes to the graph, and order_index defaults to 0 when the
// caller gives no position.
inline constexpr const char* kDesigns = R"sql(
CREATE TABLE IF NOT EXISTS designs (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  overview TEXT,
  notes TEXT,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()),
  updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE INDEX IF NOT EXISTS idx_designs_project ON designs(project_id);
CREATE TABLE IF NOT EXISTS design_components (
  id TEXT PRIMARY KEY,
  design_id TEXT NOT NULL REFERENCES designs(id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK(kind IN ('variable','local_var','macro','dispatcher','custom_event','struct','enum','interface')),
  name TEXT NOT NULL,
  type_info TEXT,
  default_val TEXT,
  description TEXT,
  blueprint_id TEXT REFERENCES blueprints(id) ON DELETE SET NULL,
  function_id TEXT REFERENCES functions(id) ON DELETE SET NULL,
  order_index INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_design_components_design ON design_components(design_id);
CREATE TABLE IF NOT EXISTS design_steps (
  id TEXT PRIMARY KEY,
  design_id TEXT NOT NULL REFERENCES designs(id) ON DELETE CASCADE,
  parent_id TEXT REFERENCES design_steps(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  pseudocode TEXT,
  blueprint_id TEXT REFERENCES blueprints(id) ON DELETE SET NULL,
  function_id TEXT REFERENCES functions(id) ON DELETE SET NULL,
  completed INTEGER NOT NULL DEFAULT 0,
  order_index INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_design_steps_design ON design_steps(design_id);
CREATE INDEX IF NOT EXISTS idx_design_steps_parent ON design_steps(parent_id);
)sql";

// A group name is unique only within its project, so two projects can each have a group with the
// same name. prefix_rule and color may be NULL.
inline constexpr const char* kGroups = R"sql(
CREATE TABLE IF NOT EXISTS bp_groups (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  prefix_rule TEXT,
  color TEXT,
  order_index INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()),
  UNIQUE(project_id, name)
);
CREATE INDEX IF NOT EXISTS idx_bp_groups_project ON bp_groups(project_id);
)sql";

// Methods cascade from their class, and classes cascade from their project, so deleting a project
// removes both. A class row must name a file path and a header, while a method's body may be NULL.
inline constexpr const char* kCppClasses = R"sql(
CREATE TABLE IF NOT EXISTS cpp_classes (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  parent TEXT,
  file_path TEXT NOT NULL,
  header TEXT NOT NULL,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()),
  updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE INDEX IF NOT EXISTS idx_cpp_classes_project ON cpp_classes(project_id);
CREATE TABLE IF NOT EXISTS cpp_methods (
  id TEXT PRIMARY KEY,
  class_id TEXT NOT NULL REFERENCES cpp_classes(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  signature TEXT NOT NULL,
  body TEXT,
  order_index INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_cpp_methods_class ON cpp_methods(class_id);
)sql";

// Rebuilds `variables` without its (Blueprint, name) uniqueness: a Blueprint variable is unique by
// name among the Blueprint's own variables, a local one among its function's locals, so a local
// never takes the place of a member or of another function's local of the same name.
inline constexpr const char* kVariableScope = R"sql(
CREATE TABLE variables_scoped (
  id TEXT PRIMARY KEY,
  blueprint_id TEXT NOT NULL REFERENCES blueprints(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  var_type TEXT NOT NULL,
  default_value TEXT,
  category TEXT,
  is_replicated INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT (unixepoch()),
  function_id TEXT REFERENCES functions(id) ON DELETE CASCADE,
  is_local INTEGER NOT NULL DEFAULT 0
);
INSERT INTO variables_scoped (id, blueprint_id, name, var_type, default_value, category,
  is_replicated, created_at, function_id, is_local)
  SELECT id, blueprint_id, name, var_type, default_value, category, is_replicated, created_at,
    function_id, is_local FROM variables;
DROP TABLE variables;
ALTER TABLE variables_scoped RENAME TO variables;
CREATE INDEX IF NOT EXISTS idx_variables_blueprint ON variables(blueprint_id);
CREATE UNIQUE INDEX idx_variables_member_name ON variables(blueprint_id, name)
  WHERE function_id IS NULL;
CREATE UNIQUE INDEX idx_variables_local_name ON variables(function_id, name)
  WHERE function_id IS NOT NULL;
)sql";

// The columns that link a row to a Blueprint, a function or a group. Every delete of one of those
// looks its links up by them, and an export looks up a function's cards: without an index each
// look-up reads the whole table, every project's rows with it.
inline constexpr const char* kLinkIndexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_blueprints_group ON blueprints(group_id);
CREATE INDEX IF NOT EXISTS idx_functions_parent ON functions(parent_id);
CREATE INDEX IF NOT EXISTS idx_cards_blueprint ON cards(blueprint_id);
CREATE INDEX IF NOT EXISTS idx_cards_function ON cards(function_id);
CREATE INDEX IF NOT EXISTS idx_design_components_blueprint ON design_components(blueprint_id);
CREATE INDEX IF NOT EXISTS idx_design_components_function ON design_components(function_id);
CREATE INDEX IF NOT EXISTS idx_design_steps_blueprint ON design_steps(blueprint_id);
CREATE INDEX IF NOT EXISTS idx_design_steps_function ON design_steps(function_id);
)sql";

}  // namespace wv::schema
