#include <gtest/gtest.h>

#include <string>

#include "support/fixture.h"
#include "support/snapshot.h"

namespace wv {
namespace {

TEST(MissingItems, CommandsOnAnIdThatIsGoneSaySoAndChangeNothing) {
  test::CommandFixture f;
  f.db().exec(
      "INSERT INTO projects (id, name, directory, updated_at) VALUES ('p1', 'P', 'P', 0);"
      "INSERT INTO blueprints (id, project_id, name, updated_at) VALUES ('b1', 'p1', 'BP', 0);"
      "INSERT INTO bp_groups (id, project_id, name, color) VALUES ('g1', 'p1', 'G', 'red');"
      "INSERT INTO functions (id, blueprint_id, name, updated_at) VALUES ('f1', 'b1', 'Fn', 0);"
      "INSERT INTO nodes (id, function_id, node_type, display_name) VALUES ('n1', 'f1', 'F', 'N');"
      "INSERT INTO pins (id, node_id, name, direction, pin_type) VALUES "
      "('pin1', 'n1', 'A', 'output', 'int'), ('pin2', 'n1', 'B', 'input', 'int');"
      "INSERT INTO bgl_cache (function_id, bgl_text) VALUES ('f1', 'bgl');"
      "INSERT INTO cards (id, project_id, title) VALUES ('c1', 'p1', 'Card');"
      "INSERT INTO designs (id, project_id, title) VALUES ('d1', 'p1', 'Design');"
      "INSERT INTO design_components (id, design_id, kind, name) VALUES "
      "('dc1', 'd1', 'variable', 'V');"
      "INSERT INTO design_steps (id, design_id, title) VALUES ('s1', 'd1', 'Step');"
      "INSERT INTO cpp_classes (id, project_id, name, file_path, header) VALUES "
      "('k1', 'p1', 'AThing', 'Thing.h', 'class AThing {};');"
      "INSERT INTO cpp_methods (id, class_id, name, signature) VALUES "
      "('m1', 'k1', 'Run', 'void Run()');");
  const std::string before = test::snapshot(f.db());

  struct Case {
    const char* command;
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"rename_project", R"({"id": "x", "name": "Q"})", "Project not found"},
      {"rename_blueprint", R"({"id": "x", "name": "BQ"})", "Blueprint not found"},
      {"set_blueprint_archived", R"({"id": "x", "archived": true})", "Blueprint not found"},
      {"set_blueprint_completed", R"({"id": "x", "completed": true})", "Blueprint not found"},
      {"update_blueprint_notes", R"({"id": "x", "notes": "n"})", "Blueprint not found"},
      {"assign_blueprint_group", R"({"blueprintId": "x", "groupId": "g1"})", "Blueprint not found"},
      {"assign_blueprint_group", R"({"blueprintId": "x", "groupId": null})", "Blueprint not found"},
      {"update_group", R"({"input": {"id": "x", "name": "H", "color": "blue"}})",
       "Group not found"},
      {"update_group", R"({"input": {"id": "x"}})", "Group not found"},
      {"rename_function", R"({"id": "x", "name": "Gn"})", "Function not found"},
      {"set_function_completed", R"({"id": "x", "completed": true})", "Function not found"},
      {"move_function", R"({"functionId": "x", "targetBlueprintId": "b1"})", "Function not found"},
      {"save_function_notes", R"({"id": "x", "notes": "n"})", "Function not found"},
      {"get_project", R"({"id": "x"})", "Project not found"},
      {"create_blueprint", R"({"input": {"project_id": "x", "name": "BP2"}})", "Project not found"},
      {"get_blueprint_widget_tree", R"({"blueprintId": "x"})", "Blueprint not found"},
      {"get_blueprint_data_table", R"({"blueprintId": "x"})", "Blueprint not found"},
      {"create_group", R"({"input": {"project_id": "x", "name": "H"}})", "Project not found"},
      {"assign_blueprint_group", R"({"blueprintId": "b1", "groupId": "x"})", "Group not found"},
      {"create_function", R"({"input": {"blueprint_id": "x", "name": "Gn"}})",
       "Blueprint not found"},
      {"move_function", R"({"functionId": "f1", "targetBlueprintId": "x"})", "Blueprint not found"},
      {"create_edge",
       R"({"input": {"function_id": "x", "from_pin_id": "pin1", "to_pin_id": "pin2"}})",
       "Function not found"},
      {"create_edge",
       R"({"input": {"function_id": "f1", "from_pin_id": "x", "to_pin_id": "pin2"}})",
       "Pin not found"},
      {"create_edge",
       R"({"input": {"function_id": "f1", "from_pin_id": "pin1", "to_pin_id": "x"}})",
       "Pin not found"},
      {"apply_bgl_to_canvas", R"({"input": {"function_id": "x", "nodes": [], "edges": []}})",
       "Function not found"},
      {"save_bgl_cache", R"({"functionId": "x", "bglText": "b"})", "Function not found"},
      {"cache_pseudocode", R"({"functionId": "x", "pseudoText": "p"})", "Function not found"},
      {"send_function_to_ue5",
       R"({"input": {"function_id": "x", "blueprint_name": "BP", "function_name": "Fn", )"
       R"("plugin_port": 9}})",
       "Function not found"},
      {"auto_export_function", R"({"functionId": "x", "exportDir": "/nonexistent"})",
       "Function not found"},
      {"export_project", R"({"projectId": "x", "exportDir": "/nonexistent"})", "Project not found"},
      {"create_card", R"({"input": {"project_id": "x", "kind": "bug", "title": "T"}})",
       "Project not found"},
      {"create_card",
       R"({"input": {"project_id": "p1", "kind": "bug", "title": "T", )"
       R"("blueprint_id": "x"}})",
       "Blueprint not found"},
      {"create_card",
       R"({"input": {"project_id": "p1", "kind": "bug", "title": "T", )"
       R"("function_id": "x"}})",
       "Function not found"},
      {"update_card", R"({"id": "x", "input": {"title": "T"}})", "Card not found"},
      {"update_card", R"({"id": "c1", "input": {"title": "T", "blueprint_id": "x"}})",
       "Blueprint not found"},
      {"update_card", R"({"id": "c1", "input": {"title": "T", "function_id": "x"}})",
       "Function not found"},
      {"create_design", R"({"input": {"project_id": "x", "title": "T"}})", "Project not found"},
      {"update_design", R"({"id": "x", "input": {"title": "T"}})", "Design not found"},
      {"get_design_full", R"({"id": "x"})", "Design not found"},
      {"create_design_component",
       R"({"input": {"design_id": "x", "kind": "variable", "name": "W"}})", "Design not found"},
      {"create_design_component",
       R"({"input": {"design_id": "d1", "kind": "variable", )"
       R"("name": "W", "blueprint_id": "x"}})",
       "Blueprint not found"},
      {"update_design_component", R"({"id": "x", "input": {"name": "W"}})", "Component not found"},
      {"update_design_component", R"({"id": "dc1", "input": {"name": "W", "function_id": "x"}})",
       "Function not found"},
      {"create_design_step", R"({"input": {"design_id": "x", "title": "T"}})", "Design not found"},
      {"create_design_step", R"({"input": {"design_id": "d1", "parent_id": "x", "title": "T"}})",
       "Step not found"},
      {"create_design_step", R"({"input": {"design_id": "d1", "title": "T", "function_id": "x"}})",
       "Function not found"},
      {"update_design_step", R"({"id": "x", "input": {"title": "T"}})", "Step not found"},
      {"update_design_step", R"({"id": "s1", "input": {"title": "T", "blueprint_id": "x"}})",
       "Blueprint not found"},
      {"import_cpp_class",
       R"({"projectId": "x", "filePath": "B.h", "parsed": {"class_name": "B", "parent": null, )"
       R"("header": "h", "impl_content": null, "methods": []}})",
       "Project not found"},
      {"get_cpp_header", R"({"id": "x"})", "C++ class not found"},
      {"get_cpp_full", R"({"id": "x"})", "C++ class not found"},
      {"get_cpp_method", R"({"classId": "x", "methodName": "Run"})", "C++ class not found"},
      {"get_cpp_method", R"({"classId": "k1", "methodName": "Walk"})", "Method not found"},
      {"resync_cpp_class",
       R"({"id": "x", "parsed": {"class_name": "B", "parent": null, "header": "h", )"
       R"("impl_content": null, "methods": []}})",
       "C++ class not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(f.error(c.command, c.args), std::string(c.error) + ": Query returned no rows");
    EXPECT_EQ(test::snapshot(f.db()), before);
  }
}

}  // namespace
}  // namespace wv
