/*
 * Test base that seeds project p1 and Blueprint bp1, then gives short writers for function, node,
 * pin and edge rows. Each test builds only the graph rows it checks, through the database held by
 * a CommandFixture.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/fixture.h"

namespace wv::test {

// A database with one project and one Blueprint, and short writers for the graph rows.
class GraphTest : public ::testing::Test {
 protected:
  // Runs before each test body. bp1 has to exist because add_function always writes blueprint_id
  // 'bp1'.
  GraphTest() {
    db().run("INSERT INTO projects (id, name, directory) VALUES ('p1', 'Game', 'Game')");
    db().run("INSERT INTO blueprints (id, project_id, name) VALUES ('bp1', 'p1', 'BP_Hero')");
  }

  const Db& db() const { return fx.db(); }

  // An empty name falls back to the id, so add_function("f1") writes a function named "f1" with
  // updated_at 0.
  void add_function(const std::string& id, const std::string& name = "",
                    std::int64_t updated_at = 0) {
    db().run(
        "INSERT INTO functions (id, blueprint_id, name, updated_at) VALUES (?1, 'bp1', ?2, ?3)", id,
        name.empty() ? id : name, updated_at);
  }
  // Every node is placed at (10, 20), which is why the expected graphs show x 10.0 and y 20.0. The
  // node type defaults to "F".
  void add_node(const std::string& id, const std::string& function_id, const std::string& name,
                const std::string& node_type = "F") {
    db().run(
        "INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y) VALUES (?1, "
        "?2, ?3, ?4, 10, 20)",
        id, function_id, node_type, name);
  }
  // ?1 is bound to both id and name, so a pin written here always has its id as its name.
  void add_pin(const std::string& id, const std::string& node_id, const std::string& direction,
               const std::string& pin_type = "exec", std::int64_t sort_order = 0) {
    db().run(
        "INSERT INTO pins (id, node_id, name, direction, pin_type, sort_order) VALUES (?1, ?2, "
        "?1, ?3, ?4, ?5)",
        id, node_id, direction, pin_type, sort_order);
  }
  void add_edge(const std::string& id, const std::string& function_id, const std::string& from,
                const std::string& to) {
    db().run("INSERT INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES (?1, ?2, ?3, ?4)",
             id, function_id, from, to);
  }

  // Owns the database and the command runner. db() and the tests reach both through it.
  CommandFixture fx;
};

}  // namespace wv::test
