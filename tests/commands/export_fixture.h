#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/export.h"
#include "lib/files.h"
#include "lib/json.h"
#include "lib/sql.h"
#include "support/fixture.h"

namespace wv::test {

namespace fs = std::filesystem;

// A project that the export writes and the import reads back without loss: two Blueprints with
// variables, an event, a function with a small graph that calls the other Blueprint, an empty
// function, linked and unlinked cards, a design with components and a step tree, two C++
// classes.
inline void add_sample_project(const Db& db) {
  db.exec(R"sql(
INSERT INTO projects (id, name, directory, created_at, updated_at)
  VALUES ('p1', 'My Game', 'My Game', 100, 200);
INSERT INTO blueprints (id, project_id, name, bp_class, ue_path)
  VALUES ('b1', 'p1', 'BP_Hero', 'Character', '/Game/BP_Hero'),
         ('b2', 'p1', 'BP_Util', NULL, NULL);
INSERT INTO variables (id, blueprint_id, name, var_type, default_value, category, is_replicated)
  VALUES ('v1', 'b1', 'Health', 'float', '100', 'Stats', 1),
         ('v2', 'b1', 'Speed', 'float', NULL, NULL, 0),
         ('v3', 'b1', 'Tag', 'name', '', 'Stats', 0);
INSERT INTO functions (id, blueprint_id, name, is_event, completed, notes)
  VALUES ('f1', 'b1', 'Fire', 0, 1, 'Shoots
fast'),
         ('f2', 'b1', 'BeginPlay', 1, 0, NULL),
         ('f3', 'b2', 'Helper', 0, 0, '   ');
INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y, extra)
  VALUES ('n1', 'f1', 'FEntry', 'Fire', 120, -40.5, '{"k": 1}'),
         ('n2', 'f1', 'F', 'Helper', 300.25, 0, NULL),
         ('n3', 'f2', 'Ev', 'BeginPlay', 0, 0, NULL);
INSERT INTO pins (id, node_id, name, direction, pin_type, sub_type, default_val, sort_order)
  VALUES ('p-then', 'n1', 'then', 'output', 'exec', NULL, NULL, 0),
         ('p-power', 'n2', 'Power', 'input', 'float', 'double', '1.5', 1),
         ('p-exec', 'n2', 'execute', 'input', 'exec', NULL, NULL, 0),
         ('p-ev', 'n3', 'then', 'output', 'exec', NULL, NULL, 0);
INSERT INTO edges (id, function_id, from_pin_id, to_pin_id)
  VALUES ('e1', 'f1', 'p-then', 'p-exec');
INSERT INTO cards (id, project_id, kind, status, title, body, blueprint_id, function_id,
                   created_by, order_index)
  VALUES ('3f2a9c1e-1111-4111-8111-111111111111', 'p1', 'bug', 'open', 'Jump: fix',
          'Body text', 'b1', 'f1', 'user', 0),
         ('7b00aa11-2222-4222-8222-222222222222', 'p1', 'feature', 'in_progress',
          'Say "hi" now', 'Line one
Line two', 'b2', NULL, 'ai', 1),
         ('9c00bb22-3333-4333-8333-333333333333', 'p1', 'note', 'done', 'Plain', NULL, NULL,
          NULL, 'user', 2);
INSERT INTO designs (id, project_id, title, overview, notes)
  VALUES ('d1', 'p1', 'Combat', 'Fight well', NULL),
         ('d2', 'p1', 'Audio', NULL, 'Later');
INSERT INTO design_components (id, design_id, kind, name, type_info, default_val, description,
                               order_index)
  VALUES ('c1', 'd1', 'variable', 'HP', 'float', '100', 'Hit points', 0),
         ('c2', 'd1', 'macro', 'DoHit', NULL, NULL, NULL, 1);
INSERT INTO design_steps (id, design_id, parent_id, title, pseudocode, instructions, completed,
                          order_index)
  VALUES ('s1', 'd1', NULL, 'Aim', 'aim()', 'Point at it', 1, 0),
         ('s2', 'd1', NULL, 'Shoot', NULL, NULL, 0, 1),
         ('s3', 'd1', 's1', 'Sub-step', NULL, NULL, 0, 0);
INSERT INTO cpp_classes (id, project_id, name, parent, file_path, header, impl)
  VALUES ('k1', 'p1', 'AHero', 'ACharacter', 'Source/Hero.h', 'class AHero {};',
          'void AHero::Tick() {}'),
         ('k2', 'p1', 'UHelper', NULL, 'Source/Helper.h', 'class UHelper {};', NULL);
INSERT INTO cpp_methods (id, class_id, name, signature, body, order_index)
  VALUES ('m1', 'k1', 'Tick', 'void Tick()', '{}', 0),
         ('m2', 'k1', 'Fire', 'void Fire()', NULL, 1);
)sql");
}

// Every file under a folder by its path relative to it, with its bytes.
inline std::map<std::string, std::string> read_tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = read_whole_file(entry.path());
    }
  }
  return files;
}

// The names of one project's items, one line each, sorted: what an import has to bring back.
inline std::vector<std::string> inventory(const Db& db, const std::string& project_id) {
  std::vector<std::string> lines;
  for (const char* sql : {
           "SELECT 'blueprint ' || name FROM blueprints WHERE project_id = ?1",
           "SELECT 'function ' || b.name || '.' || f.name FROM functions f JOIN blueprints b ON "
           "b.id = f.blueprint_id WHERE b.project_id = ?1",
           "SELECT 'card ' || kind || ' ' || title FROM cards WHERE project_id = ?1",
           "SELECT 'design ' || title FROM designs WHERE project_id = ?1",
           "SELECT 'class ' || name FROM cpp_classes WHERE project_id = ?1",
       }) {
    Statement stmt = db.prepare(sql);
    stmt.bind(project_id);
    while (stmt.step()) lines.push_back(stmt.text(0));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

inline std::string read_text(const fs::path& path) { return read_whole_file(path); }

// Writes a file, creating its folders.
inline void put_file(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  write_whole_file(path, text);
}

// The sample project exported to "exports/My Game" in a test's folder through the commands, and
// read back.
class ExportFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { add_sample_project(f.db()); }

  fs::path base() const { return f.dir() / "exports"; }
  fs::path root() const { return base() / "My Game"; }
  fs::path list() const { return root() / kExportRecordName; }

  // A full export's answer: the root's path, then what it says, a line each.
  std::string export_project(bool overwrite) {
    const Outcome outcome = f.invoke(
        "export_project",
        json{{"projectId", "p1"}, {"exportDir", base().string()}, {"overwrite", overwrite}}.dump());
    EXPECT_TRUE(outcome.ok) << outcome.body;
    return outcome.ok ? parse_json(outcome.body).get<std::string>() : "";
  }

  // The automatic export's answer for a function of the project; empty for null.
  std::string auto_export(const std::string& function_id = "f1") {
    const Outcome outcome =
        f.invoke("auto_export_function",
                 json{{"functionId", function_id}, {"exportDir", base().string()}}.dump());
    EXPECT_TRUE(outcome.ok) << outcome.body;
    const json answer = outcome.ok ? parse_json(outcome.body) : json();
    return answer.is_string() ? answer.get<std::string>() : "";
  }

  Outcome import(const fs::path& folder) {
    return f.invoke("import_project", json{{"importDir", folder.string()}}.dump());
  }

  // A successful import: the new project's id and the lines of the answer after it.
  struct Imported {
    std::string id;
    std::vector<std::string> lines;
  };
  Imported imported(const fs::path& folder) {
    const Outcome outcome = import(folder);
    EXPECT_TRUE(outcome.ok) << outcome.body;
    if (!outcome.ok) return {};
    Imported answer;
    const std::string text = parse_json(outcome.body).get<std::string>();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      (answer.id.empty() ? answer.id : answer.lines.emplace_back()) =
          text.substr(start, end - start);
    }
    (answer.id.empty() ? answer.id : answer.lines.emplace_back()) = text.substr(start);
    return answer;
  }

  CommandFixture f;
};

}  // namespace wv::test
