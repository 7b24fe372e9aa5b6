#include <gtest/gtest.h>
#include <httplib.h>

#include <set>
#include <string>

#include "lib/json.h"
#include "support/running_program.h"

namespace wv {
namespace {

// A function "Open" of five nodes in a chain of four wires, with the ids the editor gives it; a
// duplicated asset, or the same asset in another project, arrives with the very same ids.
std::string door(const std::string& project, const std::string& blueprint) {
  json nodes = json::array();
  json edges = json::array();
  for (int i = 1; i <= 5; ++i) {
    const std::string id = "node-" + std::to_string(i);
    nodes.push_back(
        {{"id", id},
         {"node_type", "Seq"},
         {"name", "Door Step " + std::to_string(i)},
         {"x", i * 100},
         {"y", 0},
         {"pins",
          {{{"id", id + "-in"}, {"name", "in"}, {"direction", "input"}, {"pin_type", "exec"}},
           {{"id", id + "-out"},
            {"name", "out"},
            {"direction", "output"},
            {"pin_type", "exec"}}}}});
    if (i > 1) {
      const std::string from = "node-" + std::to_string(i - 1);
      edges.push_back({{"from_node", from},
                       {"from_pin", from + "-out"},
                       {"to_node", id},
                       {"to_pin", id + "-in"}});
    }
  }
  return json{{"project", project},
              {"blueprint", blueprint},
              {"functions", {{{"name", "Open"}, {"nodes", nodes}, {"edges", edges}}}}}
      .dump();
}

// The graph as the page sees it, without the wires' own ids (each post makes new ones).
json shown(json graph) {
  for (json& edge : graph["edges"]) edge.erase("id");
  return graph;
}

class SharedIdsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program_.started()) << program_.program().stderr_text(); }

  // Posts a Blueprint as the plug-in does and answers the id of its function "Open".
  std::string post(const std::string& body) {
    const auto res = httplib::Client("127.0.0.1", program_.plugin_port)
                         .Post("/blueprint", body, "application/json");
    EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
    if (!res || res->status != 200) return "";
    const json functions =
        command("list_functions", {{"blueprintId", parse_json(res->body)["blueprint_id"]}});
    return functions.empty() ? "" : functions[0]["id"].get<std::string>();
  }

  json command(const std::string& name, const json& args) {
    const auto res = httplib::Client("127.0.0.1", program_.page_port)
                         .Post("/ipc/" + name, {{"Authorization", "Bearer " + program_.token}},
                               args.dump(), "application/json");
    EXPECT_TRUE(res && res->status == 200) << name << ": " << (res ? res->body : "no answer");
    return res && res->status == 200 ? parse_json(res->body) : json();
  }

  json graph(const std::string& function_id) {
    return shown(command("get_function_graph", {{"functionId", function_id}}));
  }

  test::RunningProgram program_;
};

TEST_F(SharedIdsTest, AGraphSentWithAnotherGraphsIdsLeavesThatGraphWhole) {
  const std::string door_id = post(door("Castle", "BP_Door"));
  const json whole = graph(door_id);
  ASSERT_EQ(whole["nodes"].size(), 5u);
  ASSERT_EQ(whole["edges"].size(), 4u);
  EXPECT_EQ(whole["nodes"][0]["id"], "node-1");
  EXPECT_EQ(whole["edges"][0]["from_pin"], "node-1-out");

  struct Case {
    const char* what;
    const char* project;
    const char* blueprint;
  };
  const Case cases[] = {
      {"a duplicated asset", "Castle", "BP_DoorCopy"},
      {"the same asset in another project", "Keep", "BP_Door"},
  };
  for (const Case& c : cases) {
    const std::string copy_id = post(door(c.project, c.blueprint));
    EXPECT_EQ(graph(door_id), whole) << c.what;
    EXPECT_EQ(graph(copy_id), whole) << c.what;
  }

  // Posting again gives the same ids; the copy's graph stays as it was.
  const std::string copy_id = post(door("Castle", "BP_DoorCopy"));
  EXPECT_EQ(post(door("Castle", "BP_Door")), door_id);
  EXPECT_EQ(graph(door_id), whole);
  EXPECT_EQ(graph(copy_id), whole);

  // The canvas wires pins by the ids it was shown, in the function it shows.
  const json wired = command(
      "create_edge",
      {{"input",
        {{"function_id", door_id}, {"from_pin_id", "node-1-out"}, {"to_pin_id", "node-5-in"}}}});
  EXPECT_EQ(graph(door_id)["edges"].size(), 5u) << wired;
  EXPECT_EQ(graph(copy_id), whole);

  // The plug-in gets back the ids it sent, for the copy as for the original.
  const json sent = command("send_function_to_ue5", {{"input",
                                                      {{"function_id", copy_id},
                                                       {"blueprint_name", "BP_DoorCopy"},
                                                       {"function_name", "Open"},
                                                       {"plugin_port", test::free_port()}}}});
  const json payload = parse_json(sent["debug_payload"].get<std::string>());
  ASSERT_EQ(payload["nodes"].size(), 5u);
  EXPECT_EQ(payload["nodes"][2]["id"], "node-3");
  std::set<std::string> connections;
  for (const json& c : payload["connections"]) {
    connections.insert(c["from"].get<std::string>() + ">" + c["to"].get<std::string>());
  }
  EXPECT_EQ(connections, (std::set<std::string>{"node-1>node-2", "node-2>node-3", "node-3>node-4",
                                                "node-4>node-5"}));

  // A node known only by its title still answers with its pins.
  const auto info =
      httplib::Client("127.0.0.1", program_.plugin_port).Get("/node_info?function=Door%20Step%203");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->status, 200);
  EXPECT_EQ(info->body,
            R"({"function":"Door Step 3","class_path":null,"is_pure":false,)"
            R"("inputs":[{"name":"in","pin_type":"exec","sub_type":null,"container":null}],)"
            R"("outputs":[{"name":"out","pin_type":"exec","sub_type":null,"container":null}],)"
            R"("source":"imported"})");
}

}  // namespace
}  // namespace wv
