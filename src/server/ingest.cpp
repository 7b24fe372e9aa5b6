#include "server/ingest.h"

#include <charconv>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/format.h"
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
    "INSERT INTO nodes (id, function_id, node_type, display_name, pos_x, pos_y, extra, "
    "sent_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr std::string_view kInsertPin =
    "INSERT INTO pins (id, node_id, name, direction, pin_type, sub_type, default_val, sort_order, "
    "sent_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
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

// A list or object that the reader accepted, in the compact form it is stored in.
void append_stored_json(std::string_view raw, std::string& out) { write_compact_json(raw, out); }

std::string stored_json(std::string_view raw) {
  std::string out;
  append_stored_json(raw, out);
  return out;
}

// Whether a list that the reader accepted has no elements.
bool is_empty_list(std::string_view raw) {
  return raw.find_first_not_of(" \t\r\n", 1) == raw.size() - 1;
}

bool is_signature_free(std::string_view node_type) {
  return node_type == "Ev" || node_type == "Knot" || node_type == "FEntry" ||
         node_type == "FResult";
}

// The name of an asset entry: a non-empty text, or nothing when the entry is to be skipped.
const std::string* entry_name(const AssetEntry& entry) {
  return entry.name && !entry.name->empty() ? &*entry.name : nullptr;
}

// Signatures wait here and are written in batches. The table keeps one row per name and class
// path, the one written last, so a batch need only write each key's last signature, in the order
// of those last ones: the rows come out as if every node had written its own, for a fraction of
// the writes when calls repeat.
class PendingSignatures {
 public:
  struct Signature {
    std::string name;
    std::string class_path;
    bool pure = false;
    std::string pins;
  };

  void add(Signature signature) {
    std::string key =
        std::to_string(signature.name.size()) + ':' + signature.name + signature.class_path;
    bytes_ += key.size() + signature.pins.size();
    const auto [last, added] = last_.try_emplace(std::move(key), entries_.size());
    if (!added) {
      entries_[last->second].reset();
      last->second = entries_.size();
    }
    entries_.emplace_back(std::move(signature));
  }

  bool full() const { return bytes_ > kBatchBytes; }

  template <class Write>
  void flush(Write&& write) {
    for (const auto& entry : entries_) {
      if (entry) write(*entry);
    }
    entries_.clear();
    last_.clear();
    bytes_ = 0;
  }

 private:
  static constexpr std::size_t kBatchBytes = 1 << 20;
  std::vector<std::optional<Signature>> entries_;  // emptied when a later one takes the key
  std::unordered_map<std::string, std::size_t> last_;
  std::size_t bytes_ = 0;
};

// One write. The statements repeated per row are prepared once and reset for each row.
class Ingestion {
 public:
  Ingestion(const Db& db, const BlueprintPayload& payload, std::string& body)
      : db_(db), p_(payload), body_(body) {}

  std::string run() {
    project_id_ = project();
    blueprint_id_ = blueprint();
    if (p_.asset_type) {
      db_.run("UPDATE blueprints SET asset_type = ?1 WHERE id = ?2", *p_.asset_type, blueprint_id_);
    }
    blueprint_variables();
    asset_entries();
    for (const FunctionPayload& function : p_.functions) write_function(function);
    write_signatures();
    asset_texts();
    return blueprint_id_;
  }

 private:
  std::string project() {
    if (auto id = first_text(db_, "SELECT id FROM projects WHERE name = ?1", p_.project)) {
      return *id;
    }
    const std::string id = new_uuid();
    db_.run(
        "INSERT INTO projects (id, name, directory, created_at, updated_at) VALUES (?1, ?2, ?2, "
        "unixepoch(), unixepoch())",
        id, p_.project);
    return id;
  }

  std::string blueprint() {
    if (auto id = first_text(db_, "SELECT id FROM blueprints WHERE project_id = ?1 AND name = ?2",
                             project_id_, p_.blueprint)) {
      db_.run("UPDATE blueprints SET updated_at = unixepoch(), ue_path = ?2 WHERE id = ?1", *id,
              p_.blueprint_path);
      return *id;
    }
    const std::string id = new_uuid();
    db_.run(
        "INSERT INTO blueprints (id, project_id, name, ue_path, created_at, updated_at) VALUES "
        "(?1, ?2, ?3, ?4, unixepoch(), unixepoch())",
        id, project_id_, p_.blueprint, p_.blueprint_path);
    return id;
  }

  // The widget tree and the data table can each be as large as the body. They are written last:
  // taken out of the body, the body let go, then bound without a copy, so the body, our text and
  // the engine's copy of its row are never held at once.
  void asset_texts() {
    std::optional<std::string> tree;
    if (p_.widget_tree) tree = stored_json(p_.raw(*p_.widget_tree));
    std::optional<std::string> table;
    if (p_.asset_type == "DataTable") {
      table = R"({"columns":)";
      append_stored_json(p_.columns ? p_.raw(*p_.columns) : "[]", *table);
      *table += R"(,"rows":)";
      append_stored_json(p_.rows ? p_.raw(*p_.rows) : "[]", *table);
      *table += '}';
    }
    std::string().swap(body_);
    if (tree) {
      db_.run("UPDATE blueprints SET widget_tree = ?1 WHERE id = ?2", Borrowed{*tree},
              blueprint_id_);
    }
    if (table) {
      db_.run("UPDATE blueprints SET data_table = ?1 WHERE id = ?2", Borrowed{*table},
              blueprint_id_);
    }
  }

  void blueprint_variables() {
    if (!p_.variables) return;
    for_each_record(p_, *p_.variables, [&](const VariablePayload& v) {
      insert_variable(p_.text(v.name), p_.text(v.type), p_.text(v.default_value),
                      p_.text(v.category));
    });
  }

  template <class Default, class Category>
  void insert_variable(std::string_view name, std::string_view type, const Default& default_value,
                       const Category& category) {
    statements_(kInsertVariable)
        .bind(new_uuid(), blueprint_id_, name, type, default_value, category)
        .run();
  }

  // Enumerations and structures list their entries in place of variables; the Blueprint's
  // variable rows, locals included, give way to them.
  void asset_entries() {
    if (p_.asset_type == "DataTable") return;
    if (p_.asset_type == "UserDefinedEnum") {
      if (!p_.values) return;
      delete_all_variables();
      for_each_asset_entry(p_, *p_.values, [&](const AssetEntry& entry) {
        const std::string* name = entry_name(entry);
        if (!name) return;
        std::optional<std::string> number;
        if (entry.value_number) number = plain_number(*entry.value_number);
        insert_variable(*name, "enum", number, Null{});
      });
      return;
    }
    if (!p_.fields || is_empty_list(p_.raw(*p_.fields))) return;
    delete_all_variables();
    for_each_asset_entry(p_, *p_.fields, [&](const AssetEntry& entry) {
      const std::string* name = entry_name(entry);
      if (!name) return;
      insert_variable(*name, entry.type.value_or(""),
                      entry.has_default ? entry.default_text : entry.value_text, Null{});
    });
  }

  void delete_all_variables() {
    db_.run("DELETE FROM variables WHERE blueprint_id = ?1", blueprint_id_);
  }

  void write_function(const FunctionPayload& function) {
    const TextValue name = p_.text(function.name);
    std::string id;
    if (auto found =
            first_text(db_, "SELECT id FROM functions WHERE blueprint_id = ?1 AND name = ?2",
                       blueprint_id_, name)) {
      id = *found;
      statements_.run(
          "UPDATE functions SET updated_at = unixepoch(), raw_content = ?2 WHERE id = ?1", id,
          p_.text(function.content));
    } else {
      id = new_uuid();
      statements_.run(
          "INSERT INTO functions (id, blueprint_id, name, raw_content, created_at, updated_at) "
          "VALUES (?1, ?2, ?3, ?4, unixepoch(), unixepoch())",
          id, blueprint_id_, name, p_.text(function.content));
    }
    if (function.nodes) write_graph(id, name, *function.nodes, function.edges);
    if (function.local_variables) write_locals(id, *function.local_variables);
  }

  // The old pins go with their nodes and the old edges with their pins. The editor's ids are
  // unique only within the function, so rows take ids scoped to it: a duplicated asset, or the
  // same asset in another project, never reaches this function's rows. Each node's signature is
  // taken as the node is read: signatures touch no row of the graph, so the rows come out the
  // same as when all of them follow the edges, without keeping the nodes until then.
  void write_graph(const std::string& function_id, std::string_view function_name,
                   Records<NodePayload> nodes, const std::optional<Records<EdgePayload>>& edges) {
    statements_.run("DELETE FROM nodes WHERE function_id = ?1", function_id);
    statements_.run("DELETE FROM bgl_cache WHERE function_id = ?1", function_id);
    const ScopedIds ids(function_id);
    for_each_record(p_, nodes, [&](const NodePayload& node) {
      std::optional<std::string> extra;
      if (node.properties) extra = stored_json(p_.raw(node.properties->object));
      const TextValue sent_id = p_.text(node.id);
      const std::string node_id = ids.of(sent_id);
      insert_sent(statements_(kInsertNode)
                      .bind(node_id, function_id, p_.text(node.node_type), p_.text(node.name),
                            node.x, node.y, extra, sent_id),
                  "node", sent_id, function_name);
      std::int64_t order = 0;
      for (const PinPayload& pin : node.pins) {
        const TextValue sent_pin = p_.text(pin.id);
        insert_sent(statements_(kInsertPin)
                        .bind(ids.of(sent_pin), node_id, p_.text(pin.name), p_.text(pin.direction),
                              p_.text(pin.pin_type), p_.text(pin.sub_type),
                              p_.text(pin.default_value), order++, sent_pin),
                    "pin", sent_pin, function_name);
      }
      add_signature(node);
    });
    if (!edges) return;
    for_each_record(p_, *edges, [&](const EdgePayload& edge) {
      statements_(kInsertEdge)
          .bind(new_uuid(), function_id, ids.of(p_.text(edge.from_pin)),
                ids.of(p_.text(edge.to_pin)))
          .run();
    });
  }

  // A node or pin row under an id the editor sent. Row ids are scoped to the function, whose old
  // rows are gone by now, so the only key they can meet is the same id sent twice in this function.
  void insert_sent(Statement& insert, std::string_view what, std::string_view sent_id,
                   std::string_view function_name) const {
    try {
      insert.run();
    } catch (const Error&) {
      if (sqlite3_extended_errcode(db_.handle()) != SQLITE_CONSTRAINT_PRIMARYKEY) throw;
      throw RepeatedId(
          wv::format("duplicate {} id `{}` in function `{}`", what, sent_id, function_name));
    }
  }

  // Callable nodes with data pins are remembered by name for lookups. The class path is never
  // NULL: NULLs never match in the table's uniqueness, so each post would add another row.
  void add_signature(const NodePayload& node) {
    if (is_signature_free(p_.text(node.node_type))) return;
    std::string pins = "[";
    bool has_exec = false;
    for (const PinPayload& pin : node.pins) {
      const TextValue pin_type = p_.text(pin.pin_type);
      if (std::string_view(pin_type) == "exec") {
        has_exec = true;
        continue;
      }
      pins += pins.size() > 1 ? R"(,{"direction":)" : R"({"direction":)";
      append_json_string(pins, p_.text(pin.direction));
      pins += R"(,"name":)";
      append_json_string(pins, p_.text(pin.name));
      pins += R"(,"pin_type":)";
      append_json_string(pins, pin_type);
      pins += '}';
    }
    if (pins.size() == 1) return;
    pins += ']';
    const std::optional<Text> class_path =
        node.properties ? node.properties->class_path : std::nullopt;
    signatures_.add({std::string(std::string_view(p_.text(node.name))),
                     class_path ? std::string(std::string_view(p_.text(*class_path))) : "",
                     !has_exec, std::move(pins)});
    if (signatures_.full()) write_signatures();
  }

  void write_signatures() {
    signatures_.flush([&](const PendingSignatures::Signature& s) {
      statements_(kInsertSignature)
          .bind(new_uuid(), project_id_, s.name, s.class_path, s.pure, s.pins)
          .run();
    });
  }

  void write_locals(const std::string& function_id, Records<VariablePayload> locals) {
    statements_.run("DELETE FROM variables WHERE function_id = ?1 AND is_local = 1", function_id);
    for_each_record(p_, locals, [&](const VariablePayload& v) {
      statements_(kInsertLocal)
          .bind(new_uuid(), blueprint_id_, function_id, p_.text(v.name), p_.text(v.type),
                p_.text(v.default_value), p_.text(v.category))
          .run();
    });
  }

  const Db& db_;
  const BlueprintPayload& p_;
  std::string& body_;
  std::string project_id_;
  std::string blueprint_id_;
  PreparedStatements statements_{db_};
  PendingSignatures signatures_;
};

}  // namespace

std::string save_blueprint_payload(const Db& db, const BlueprintPayload& payload,
                                   std::string& body) {
  return Ingestion(db, payload, body).run();
}

}  // namespace wv
