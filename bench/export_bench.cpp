// Export and import time of generated projects of 10,000 and 100,000 nodes (10 functions of 50
// nodes per Blueprint, two pins each, a chain of edges per function, every fifth node a call into
// the next Blueprint), medians of the runs: import time over export time, goal at most 2, and the
// import time of 10 times the nodes over the smaller one's, goal at most 11 (linear). Then the
// cost of one project's export (30 Blueprints) and of deleting one of its Blueprints (60
// functions) with another project of 300,000 cards and 200,000 design rows in the database, over
// the same cost without it, goal at most 1.5 each.
// Run: build/export_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "commands/export.h"
#include "commands/import.h"
#include "lib/database.h"
#include "lib/format.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 10 functions of 50 nodes give 500 nodes per Blueprint: 20 Blueprints hold 10,000 nodes and 200
// hold 100,000.
constexpr int kFunctionsPerBlueprint = 10;
constexpr int kNodesPerFunction = 50;

// Everything goes into one transaction, committed once at the end. Ids follow from position:
// Blueprint "b3", its function "b3f2", node "b3f2n7", that node's pins with "i" and "o" appended,
// and its edge with "e" appended. Every id is therefore unique, and an edge can name its pins by
// formula.
void generate(const wv::Db& db, int blueprints) {
  wv::Transaction transaction(db);
  db.run("INSERT INTO projects (id, name, directory) VALUES ('p', 'Bench', 'Bench')");
  for (int b = 0; b < blueprints; ++b) {
    const std::string bp = wv::format("b{}", b);
    db.run("INSERT INTO blueprints (id, project_id, name, bp_class) VALUES (?1, 'p', ?2, 'Actor')",
           bp, "BP_" + bp);
    db.run(
        "INSERT INTO variables (id, blueprint_id, name, var_type, default_value) VALUES (?1, ?2, "
        "'Health', 'float', '100')",
        bp + "v", bp);
    for (int f = 0; f < kFunctionsPerBlueprint; ++f) {
      const std::string fn = wv::format("{}f{}", bp, f);
      db.run("INSERT INTO functions (id, blueprint_id, name, notes) VALUES (?1, ?2, ?3, 'notes')",
             fn, bp, wv::format("Function{}_{}", b, f));
      for (int n = 0; n < kNodesPerFunction; ++n) {
        const std::string node = wv::format("{}n{}", fn, n);
        // Nodes 0, 5, ..., 45 are calls. Each names the function with the same index in the next
        // Blueprint, and (b + 1) % blueprints wraps the last Blueprint to the first: with 20
        // Blueprints, b19's calls name Function0_f.
        const bool call = n % 5 == 0;
        db.run(
            "INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y, extra) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, '{}')",
            node, fn, call ? "F" : "Op",
            call ? wv::format("Function{}_{}", (b + 1) % blueprints, f) : std::string("Add"),
            n * 250.0, n * -12.5);
        db.run(
            "INSERT INTO pins (id, node_id, name, direction, pin_type, sort_order) VALUES (?1, "
            "?2, 'execute', 'input', 'exec', 0), (?3, ?2, 'then', 'output', 'exec', 1)",
            node + "i", node, node + "o");
        // Node 0 has no predecessor, so each function gets 49 edges, each from the previous node's
        // "o" pin to this node's "i" pin.
        if (n > 0) {
          db.run(
              "INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES (?1, ?2, ?3, ?4)",
              node + "e", fn, wv::format("{}n{}o", fn, n - 1), node + "i");
        }
      }
    }
  }
  transaction.commit();
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t count_files(const fs::path& root) {
  std::size_t files = 0;
  // Only regular files count: the bool adds 0 or 1, so directories add nothing.
  for (const auto& entry : fs::recursive_directory_iterator(root)) files += entry.is_regular_file();
  return files;
}

// Takes the vector by value, so sorting leaves the caller's untouched, and answers the upper
// middle element: index 2 of 4 values, index 1 of 3.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Times {
  double export_seconds;
  double import_seconds;
};

// A fresh folder and database for each size. All exports run first and the last one's root is
// kept, then that root is imported `runs` times.
Times measure(const fs::path& dir, int blueprints, int runs) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const wv::Db db = wv::open_database((dir / "wirevane.db").string());
  generate(db, blueprints);
  std::vector<double> exports, imports;
  fs::path root;
  for (int run = 0; run < runs; ++run) {
    // Each export is timed into an empty folder, not over the files of the previous run.
    fs::remove_all(dir / "exports");
    const auto start = Clock::now();
    root = wv::write_project_export(db, "p", dir / "exports", true).root;
    exports.push_back(seconds_since(start));
  }
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    const std::string id = wv::import_project_folder(db, root);
    imports.push_back(seconds_since(start));
    // Deleting the imported project makes every import start from the same database, holding only
    // the generated project.
    db.run("DELETE FROM projects WHERE id = ?1", id);
  }
  const Times times{median(exports), median(imports)};
  // For example, a 0.5 s export and a 0.8 s import give 1.60, which meets the goal.
  const double ratio = times.import_seconds / times.export_seconds;
  std::printf(
      "%7d nodes (%zu files): export %.3f s, import %.3f s: import / export %.2f, goal at most "
      "2: %s\n",
      blueprints * kFunctionsPerBlueprint * kNodesPerFunction, count_files(root),
      times.export_seconds, times.import_seconds, ratio, ratio <= 2 ? "met" : "NOT MET");
  return times;
}

// Another project whose cards and design rows all link to its own Blueprint and functions.
void add_other_project(const wv::Db& db) {
  // The recursive counters make functions qf0 to qf999, 300,000 cards and 100,000 components and
  // 100,000 steps, the 200,000 design rows. All of them link to qb and to qf(i % 1000), all within
  // project 'q'.
  wv::Transaction transaction(db);
  db.exec(R"sql(
INSERT INTO projects (id, name, directory) VALUES ('q', 'Other', 'Other');
INSERT INTO blueprints (id, project_id, name) VALUES ('qb', 'q', 'BP_Other');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999)
  INSERT INTO functions (id, blueprint_id, name) SELECT 'qf' || i, 'qb', 'F' || i FROM n;
INSERT INTO designs (id, project_id, title) VALUES ('qd', 'q', 'Other design');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999)
  INSERT INTO cards (id, project_id, kind, title, blueprint_id, function_id, order_index)
  SELECT 'qc' || i, 'q', 'bug', 'Card ' || i, 'qb', 'qf' || (i % 1000), i FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
  INSERT INTO design_components (id, design_id, kind, name, blueprint_id, function_id)
  SELECT 'qk' || i, 'qd', 'variable', 'V' || i, 'qb', 'qf' || (i % 1000) FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
  INSERT INTO design_steps (id, design_id, title, blueprint_id, function_id)
  SELECT 'qs' || i, 'qd', 'Step ' || i, 'qb', 'qf' || (i % 1000) FROM n;
)sql");
  transaction.commit();
}

// A Blueprint of 60 functions in the measured project, each linked from a card.
void add_blueprint_to_delete(const wv::Db& db) {
  wv::Transaction transaction(db);
  // Creates functions bdf0 to bdf59 and cards bdc0 to bdc59, card i linked to function i. The ids
  // are the same on every call, so the delete loop must remove the previous run's cards first.
  db.exec(R"sql(
INSERT INTO blueprints (id, project_id, name) VALUES ('bd', 'p', 'BP_Delete');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59)
  INSERT INTO functions (id, blueprint_id, name) SELECT 'bdf' || i, 'bd', 'F' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59)
  INSERT INTO cards (id, project_id, title, blueprint_id, function_id)
  SELECT 'bdc' || i, 'p', 'Card ' || i, 'bd', 'bdf' || i FROM n;
)sql");
  transaction.commit();
}

struct Costs {
  double export_seconds;
  double delete_seconds;
};

// Medians of the project's export and of deleting the Blueprint, as the delete command does.
Costs project_costs(const wv::Db& db, const fs::path& dir, int runs) {
  std::vector<double> exports, deletes;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    wv::write_project_export(db, "p", dir / "exports", true);
    exports.push_back(seconds_since(start));
  }
  // A delete takes a millisecond: more runs keep its median steady.
  for (int run = 0; run < runs * 4; ++run) {
    add_blueprint_to_delete(db);
    const auto start = Clock::now();
    db.run("DELETE FROM blueprints WHERE id = ?1", "bd");
    deletes.push_back(seconds_since(start));
    // Removes the cards by their id prefix before the next run inserts the same ids again. No
    // other card's id starts with bdc, since the other project's cards start with qc.
    db.exec("DELETE FROM cards WHERE id LIKE 'bdc%'");
  }
  return {median(exports), median(deletes)};
}

void measure_other_project(const fs::path& dir, int runs) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const wv::Db db = wv::open_database((dir / "wirevane.db").string());
  generate(db, 30);
  // The same database is measured alone, then again after the other project is added. The ratio
  // shows whether the export and the delete grow with rows they do not touch.
  const Costs alone = project_costs(db, dir, runs);
  add_other_project(db);
  const Costs beside = project_costs(db, dir, runs);
  const auto report = [](const char* what, double alone_seconds, double beside_seconds) {
    // For example, 0.0012 s alone and 0.0015 s beside give 1.25, which meets the goal.
    const double ratio = beside_seconds / alone_seconds;
    std::printf(
        "%s: %.4f s alone, %.4f s beside another project of 300,000 cards: %.2f times, goal at "
        "most 1.5: %s\n",
        what, alone_seconds, beside_seconds, ratio, ratio <= 1.5 ? "met" : "NOT MET");
  };
  report("export of 30 Blueprints", alone.export_seconds, beside.export_seconds);
  report("delete of a Blueprint of 60 functions", alone.delete_seconds, beside.delete_seconds);
}

}  // namespace

int main(int argc, char** argv) {
  // At least 3 runs, also when atoi answers 0 for text that is not a number, so each median has a
  // middle value; the default is 3.
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
  const fs::path dir = fs::temp_directory_path() / "wirevane-export-bench";
  // Both sizes reuse one folder, which measure clears before it starts.
  const Times small = measure(dir, 20, runs);
  const Times large = measure(dir, 200, runs);
  // A linear import gives about 10 for ten times the nodes; the goal of 11 leaves a tenth of
  // slack.
  const double growth = large.import_seconds / small.import_seconds;
  std::printf("import of 10 times the nodes takes %.2f times as long: goal at most 11: %s\n",
              growth, growth <= 11 ? "met" : "NOT MET");
  measure_other_project(dir, std::max(runs, 5));
  fs::remove_all(dir);
  return 0;
}
