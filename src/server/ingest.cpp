#include "server/ingest.h"

#include <charconv>
#include <optional>

#include "lib/ids.h"
#include "lib/json.h"
#include "lib/rows.h"

namespace wv {
namespace {

constexpr std::string_view kInsertVariable =
    "INSERT OR REPLACE INTO variables (id, blueprint_id, name, var_type, default_value, category) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr std::string_view kInsertLocal =
    "INSERT OR REPLACE INTO variables (id, blueprint_id, function_id, name, var_type, "
    "default_value, category, is_replicated, is_local) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 1)";
constexpr std::string_view kInsertNode =
    "INSERT OR REPLACE INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y, extra) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr std::string_view kInsertPin =
    "INSERT INTO pins (id, node_id, name, direction, pin_type, sub_type, default_val, sort_order) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr std::string_view kInsertEdge =
    "INSERT OR IGNORE INTO edges (id, function_id, from_pin_id, to_pin_id) VALUES (?1, ?2, ?3, "
    "?4)";
constexpr std::string_view kInsertSignature =
    "INSERT OR REPLACE INTO node_signatures (id, project_id, func_name, class_path, is_pure, "
    "pins_json, source, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'imported', unixepoch())";

// Plain decimal with the fewest digits that read back to the same double, never an exponent:
// 2 gives "2", 1e21 gives "1000000000000000000000".
std::string plain_number(double value) {
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, end.ptr);
}

std::optional<std::string> text_at(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The name of an asset entry: a non-empty text, or nothing when the entry is to be skipped.
std::optional<std::string> entry_name(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto name = text_at(entry, "name");
  if (name && name->empty()) return std::nullopt;
  return name;
}

bool is_signature_free(std::string_view node_type) {
  return node_type == "Ev" || node_type == "Knot" || node_type == "FEntry" ||
         node_type == "FResult";
}

// One write. The statements repeated per row are prepared once and reset for each row.
class Ingestion {
 public:
  Ingestion(const Db& db, const BlueprintPayload& payload) : db_(db), payload_(payload) {}

  std::string run() {
    project_id_ = project();
    blueprint_id_ = blueprint();
    asset_data();
    blueprint_variables();
    asset_entries();
    for (const FunctionPayload& function : payload_.functions) write_function(function);
    return blueprint_id_;
  }

 private:
  Statement& reuse(std::optional<Statement>& slot, std::string_view sql) {
    if (slot) {
      slot->reset();
    } else {
      slot.emplace(db_.prepare(sql));
    }
    return *slot;
  }

  std::string project() {
    if (auto id = first_text(db_, "SELECT id FROM projects WHERE name = ?1", payload_.project)) {
      return *id;
    }
    const std::string id = new_uuid();
    db_.run(
        "INSERT INTO projects (id, name, directory, created_at, updated_at) VALUES (?1, ?2, ?2, "
        "unixepoch(), unixepoch())",
        id, payload_.project);
    return id;
  }

  std::string blueprint() {
    if (auto id = first_text(db_, "SELECT id FROM blueprints WHERE project_id = ?1 AND name = ?2",
                             project_id_, payload_.blueprint)) {
      db_.run("UPDATE blueprints SET updated_at = unixepoch(), ue_path = ?2 WHERE id = ?1", *id,
              payload_.blueprint_path);
      return *id;
    }
    const std::string id = new_uuid();
    db_.run(
        "INSERT INTO blueprints (id, project_id, name, ue_path, created_at, updated_at) VALUES "
        "(?1, ?2, ?3, ?4, unixepoch(), unixepoch())",
        id, project_id_, payload_.blueprint, payload_.blueprint_path);
    return id;
  }

  void asset_data() {
    if (payload_.asset_type) {
      db_.run("UPDATE blueprints SET asset_type = ?1 WHERE id = ?2", *payload_.asset_type,
              blueprint_id_);
    }
    if (payload_.widget_tree) {
      db_.run("UPDATE blueprints SET widget_tree = ?1 WHERE id = ?2",
              to_json_text(json(*payload_.widget_tree)), blueprint_id_);
    }
    if (payload_.asset_type == "DataTable") {
      const json table{{"columns", payload_.columns.value_or(std::vector<json>{})},
                       {"rows", payload_.rows.value_or(std::vector<json>{})}};
      db_.run("UPDATE blueprints SET data_table = ?1 WHERE id = ?2", to_json_text(table),
              blueprint_id_);
    }
  }

  void blueprint_variables() {
    if (!payload_.variables) return;
    for (const VariablePayload& v : *payload_.variables) {
      insert_variable(v.name, v.type, v.default_value, v.category);
    }
  }

  void insert_variable(const std::string& name, const std::string& type,
                       const std::optional<std::string>& default_value,
                       const std::optional<std::string>& category) {
    reuse(variable_, kInsertVariable)
        .bind(new_uuid(), blueprint_id_, name, type, default_value, category)
        .run();
  }

  // Enumerations and structures list their entries in place of variables; the Blueprint's
  // variable rows, locals included, give way to them.
  void asset_entries() {
    if (payload_.asset_type == "DataTable") return;
    if (payload_.asset_type == "UserDefinedEnum") {
      if (!payload_.values) return;
      delete_all_variables();
      for (const json& entry : *payload_.values) {
        const auto name = entry_name(entry);
        if (!name) continue;
        const auto value = entry.find("value");
        std::optional<std::string> number;
        if (value != entry.end() && value->is_number()) number = plain_number(value->get<double>());
        insert_variable(*name, "enum", number, std::nullopt);
      }
      return;
    }
    if (!payload_.fields || payload_.fields->empty()) return;
    delete_all_variables();
    for (const json& entry : *payload_.fields) {
      const auto name = entry_name(entry);
      if (!name) continue;
      const auto default_value =
          entry.contains("default") ? text_at(entry, "default") : text_at(entry, "value");
      insert_variable(*name, text_at(entry, "type").value_or(""), default_value, std::nullopt);
    }
  }

  void delete_all_variables() {
    db_.run("DELETE FROM variables WHERE blueprint_id = ?1", blueprint_id_);
  }

  void write_function(const FunctionPayload& function) {
    std::string id;
    if (auto found =
            first_text(db_, "SELECT id FROM functions WHERE blueprint_id = ?1 AND name = ?2",
                       blueprint_id_, function.name)) {
      id = *found;
      db_.run("UPDATE functions SET updated_at = unixepoch(), raw_content = ?2 WHERE id = ?1", id,
              function.content);
    } else {
      id = new_uuid();
      db_.run(
          "INSERT INTO functions (id, blueprint_id, name, raw_content, created_at, updated_at) "
          "VALUES (?1, ?2, ?3, ?4, unixepoch(), unixepoch())",
          id, blueprint_id_, function.name, function.content);
    }
    if (function.nodes) write_graph(id, *function.nodes, function.edges);
    if (function.local_variables) write_locals(id, *function.local_variables);
  }

  // The old pins go with their nodes and the old edges with their pins.
  void write_graph(const std::string& function_id, const std::vector<NodePayload>& nodes,
                   const std::optional<std::vector<EdgePayload>>& edges) {
    db_.run("DELETE FROM nodes WHERE function_id = ?1", function_id);
    db_.run("DELETE FROM bgl_cache WHERE function_id = ?1", function_id);
    for (const NodePayload& node : nodes) {
      std::optional<std::string> extra;
      if (node.properties) extra = to_json_text(json(*node.properties));
      reuse(node_, kInsertNode)
          .bind(node.id, function_id, node.node_type, node.name, node.x, node.y, extra)
          .run();
      std::int64_t order = 0;
      for (const PinPayload& pin : node.pins) {
        reuse(pin_, kInsertPin)
            .bind(pin.id, node.id, pin.name, pin.direction, pin.pin_type, pin.sub_type,
                  pin.default_value, order++)
            .run();
      }
    }
    if (edges) {
      for (const EdgePayload& edge : *edges) {
        reuse(edge_, kInsertEdge).bind(new_uuid(), function_id, edge.from_pin, edge.to_pin).run();
      }
    }
    for (const NodePayload& node : nodes) write_signature(node);
  }

  // Callable nodes with data pins are remembered by name for lookups. The class path is never
  // NULL: NULLs never match in the table's uniqueness, so each post would add another row.
  void write_signature(const NodePayload& node) {
    if (is_signature_free(node.node_type)) return;
    ojson pins = ojson::array();
    bool has_exec = false;
    for (const PinPayload& pin : node.pins) {
      if (pin.pin_type == "exec") {
        has_exec = true;
        continue;
      }
      pins.push_back(
          ojson{{"direction", pin.direction}, {"name", pin.name}, {"pin_type", pin.pin_type}});
    }
    if (pins.empty()) return;
    std::string class_path;
    if (node.properties) {
      const auto it = node.properties->find("class_path");
      if (it != node.properties->end() && it->second.is_string()) {
        class_path = it->second.get<std::string>();
      }
    }
    reuse(signature_, kInsertSignature)
        .bind(new_uuid(), project_id_, node.name, class_path, !has_exec, to_json_text(pins))
        .run();
  }

  void write_locals(const std::string& function_id, const std::vector<VariablePayload>& locals) {
    db_.run("DELETE FROM variables WHERE function_id = ?1 AND is_local = 1", function_id);
    for (const VariablePayload& v : locals) {
      reuse(local_, kInsertLocal)
          .bind(new_uuid(), blueprint_id_, function_id, v.name, v.type, v.default_value, v.category)
          .run();
    }
  }

  const Db& db_;
  const BlueprintPayload& payload_;
  std::string project_id_;
  std::string blueprint_id_;
  std::optional<Statement> variable_;
  std::optional<Statement> local_;
  std::optional<Statement> node_;
  std::optional<Statement> pin_;
  std::optional<Statement> edge_;
  std::optional<Statement> signature_;
};

}  // namespace

std::string save_blueprint_payload(const Db& db, const BlueprintPayload& payload) {
  return Ingestion(db, payload).run();
}

}  // namespace wv
