#pragma once

#include <string>

namespace wv::test {

// A Blueprint with one function of `nodes` call nodes, each with an exec input, an exec output
// and a data input, chained by their exec pins.
inline std::string generated_blueprint(const std::string& name, int nodes) {
  std::string body = R"({"project": "Load", "blueprint": ")" + name +
                     R"(", "functions": [{"name": "Run", "nodes": [)";
  for (int i = 0; i < nodes; ++i) {
    const std::string id = name + "-" + std::to_string(i);
    if (i > 0) body += ",";
    body +=
        R"({"id": ")" + id + R"(", "node_type": "F", "name": "Call)" + std::to_string(i % 50) +
        R"(", "x": )" + std::to_string(i * 10) + R"(, "y": 0.5, "pins": [)" + R"({"id": ")" + id +
        R"(-in", "name": "execute", "direction": "input", "pin_type": "exec"},)" + R"({"id": ")" +
        id + R"(-out", "name": "then", "direction": "output", "pin_type": "exec"},)" +
        R"({"id": ")" + id +
        R"(-v", "name": "Value", "direction": "input", "pin_type": "float", "default_value": "1.0"}]})";
  }
  body += R"(], "edges": [)";
  for (int i = 1; i < nodes; ++i) {
    if (i > 1) body += ",";
    body += R"([")" + name + "-" + std::to_string(i - 1) + R"(", ")" + name + "-" +
            std::to_string(i - 1) + R"(-out", ")" + name + "-" + std::to_string(i) + R"(", ")" +
            name + "-" + std::to_string(i) + R"(-in"])";
  }
  return body + "]}]}";
}

}  // namespace wv::test
