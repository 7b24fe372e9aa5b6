// Export and import time of a generated project of 200 Blueprints, 2,000 functions and 100,000
// nodes (two pins each, a chain of edges per function, every fifth node a call into the next
// Blueprint); prints each run and the files written per second.
// Run: build-<tag>/export_bench [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "commands/export.h"
#include "commands/import.h"
#include "lib/database.h"
#include "lib/format.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kBlueprints = 200;
constexpr int kFunctionsPerBlueprint = 10;
constexpr int kNodesPerFunction = 50;

void generate(const wv::Db& db) {
  wv::Transaction transaction(db);
  db.run("INSERT INTO projects (id, name, directory) VALUES ('p', 'Bench', 'Bench')");
  for (int b = 0; b < kBlueprints; ++b) {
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
        const bool call = n % 5 == 0;
        db.run(
            "INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y, extra) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, '{}')",
            node, fn, call ? "F" : "Op",
            call ? wv::format("Function{}_{}", (b + 1) % kBlueprints, f) : std::string("Add"),
            n * 250.0, n * -12.5);
        db.run(
            "INSERT INTO pins (id, node_id, name, direction, pin_type, sort_order) VALUES (?1, "
            "?2, 'execute', 'input', 'exec', 0), (?3, ?2, 'then', 'output', 'exec', 1)",
            node + "i", node, node + "o");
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
  for (const auto& entry : fs::recursive_directory_iterator(root)) files += entry.is_regular_file();
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const fs::path dir = fs::temp_directory_path() / "wirevane-export-bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const wv::Db db = wv::open_database((dir / "wirevane.db").string());

  auto start = Clock::now();
  generate(db);
  std::printf("generated %d Blueprints, %d functions, %d nodes in %.2f s\n", kBlueprints,
              kBlueprints * kFunctionsPerBlueprint,
              kBlueprints * kFunctionsPerBlueprint * kNodesPerFunction, seconds_since(start));

  fs::path root;
  for (int run = 0; run < runs; ++run) {
    start = Clock::now();
    root = wv::write_project_export(db, "p", dir / "exports", true);
    const double seconds = seconds_since(start);
    const std::size_t files = count_files(root);
    std::printf("export %d: %.3f s, %zu files, %.0f files/s\n", run + 1, seconds, files,
                static_cast<double>(files) / seconds);
  }

  for (int run = 0; run < runs; ++run) {
    start = Clock::now();
    const std::string id = wv::import_project_folder(db, root);
    std::printf("import %d: %.3f s\n", run + 1, seconds_since(start));
    db.run("DELETE FROM projects WHERE id = ?1", id);
  }
  fs::remove_all(dir);
  return 0;
}
