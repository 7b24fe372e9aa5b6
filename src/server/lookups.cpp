/*
 * Builds the JSON records behind the node and C++ class routes. A node is looked up first among
 * stored signatures, by name or with a K2_ prefix and ignoring case, and then among the nodes of
 * stored graphs. Both paths build the same record through node_info and info_pin and differ in the
 * class path, in how purity is found and in the source field. Class detail reads the class row and
 * then its methods in order_index order.
 */
#include "server/lookups.h"

#include "lib/rows.h"

namespace wv {
namespace {

// A key holding a non-string, such as {"name": 3}, counts as absent, so the pin gets "" for its
// name.
std::optional<std::string> text_at(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

ojson info_pin(std::string name, std::string pin_type, std::optional<std::string> sub_type,
               std::optional<std::string> container) {
  // Every pin carries all four keys, even when sub_type or container has no value.
  return ojson{{"name", std::move(name)},
               {"pin_type", std::move(pin_type)},
               {"sub_type", std::move(sub_type)},
               {"container", std::move(container)}};
}

ojson node_info(std::string function, std::optional<std::string> class_path, bool is_pure,
                ojson inputs, ojson outputs, std::string_view source) {
  return ojson{{"function", std::move(function)},
               {"class_path", std::move(class_path)},
               {"is_pure", is_pure},
               {"inputs", std::move(inputs)},
               {"outputs", std::move(outputs)},
               {"source", source}};
}

// Entries of a stored pin list; a text that is not a JSON array gives none.
void split_signature_pins(const std::string& pins_json, ojson& inputs, ojson& outputs) {
  json pins;
  try {
    pins = parse_json(pins_json);
  } catch (const Error&) {
    // On a parse failure the caller's arrays stay as they were: empty.
    return;
  }
  if (!pins.is_array()) return;
  for (const json& entry : pins) {
    if (!entry.is_object()) continue;
    const auto direction = text_at(entry, "direction");
    // A missing direction, or one other than these two, drops the entry.
    if (direction != "input" && direction != "output") continue;
    // "type" is preferred and "pin_type" is the fallback; signatures written at ingest carry only
    // direction, name and pin_type, so {"direction":"input","name":"A","pin_type":"float"} becomes
    // an input A of type float with no sub_type or container, and a pin with neither key gets
    // "any".
    auto pin_type = text_at(entry, "type");
    if (!pin_type) pin_type = text_at(entry, "pin_type");
    ojson pin = info_pin(text_at(entry, "name").value_or(""), pin_type.value_or("any"),
                         text_at(entry, "sub_type"), text_at(entry, "container"));
    (direction == "input" ? inputs : outputs).push_back(std::move(pin));
  }
}

// Any failure here counts as no match, so the stored nodes get their turn.
std::optional<ojson> from_signature(const Db& db, const std::string& name) {
  try {
    // Asking for SetActorLocation also finds K2_SetActorLocation. Only one row is taken: the
    // greatest source text comes first, and among equal sources the row is whichever SQLite yields
    // first.
    Statement row = db.prepare(
        "SELECT func_name, class_path, is_pure, pins_json FROM node_signatures WHERE "
        "lower(func_name) = lower(?1) OR lower(func_name) = lower(?2) ORDER BY source DESC LIMIT "
        "1");
    row.bind(name, "K2_" + name);
    if (!row.step()) return std::nullopt;
    std::string func_name = row.text(0);
    auto class_path = row.optional_text(1);
    const bool is_pure = row.flag(2);
    const std::string pins_json = row.text(3);
    // The empty text stands for a node whose class was not sent.
    if (class_path && class_path->empty()) class_path.reset();
    ojson inputs = ojson::array();
    ojson outputs = ojson::array();
    split_signature_pins(pins_json, inputs, outputs);
    return node_info(std::move(func_name), std::move(class_path), is_pure, std::move(inputs),
                     std::move(outputs), "signatures");
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<std::string> find_node_id(const Db& db, const std::string& name) {
  // Matches display names ignoring case but without the K2_ variant; when several graphs hold the
  // name, the function updated most recently wins.
  return first_text(db,
                    "SELECT n.id FROM nodes n JOIN functions f ON f.id = n.function_id WHERE "
                    "lower(n.display_name) = lower(?1) ORDER BY f.updated_at DESC LIMIT 1",
                    name);
}

ojson from_stored_node(const Db& db, const std::string& name, const std::string& node_id) {
  Statement stmt = db.prepare(
      "SELECT p.name, p.direction, p.pin_type, p.sub_type, p.container FROM pins p WHERE "
      "p.node_id = ?1 ORDER BY p.sort_order");
  stmt.bind(node_id);
  // Starts pure and turns impure at the first exec pin, so a node with no pins reports pure with
  // two empty lists.
  bool is_pure = true;
  ojson inputs = ojson::array();
  ojson outputs = ojson::array();
  read_readable_rows(
      stmt,
      [&](const Statement& row) {
        std::string pin_name = row.text(0);
        const std::string direction = row.text(1);
        std::string pin_type = row.text(2);
        auto sub_type = row.optional_text(3);
        auto container = row.optional_text(4);
        if (pin_type == "exec") is_pure = false;
        ojson pin = info_pin(std::move(pin_name), std::move(pin_type), std::move(sub_type),
                             std::move(container));
        // A pin whose direction is neither input nor output is left out of both lists.
        if (direction == "input") inputs.push_back(std::move(pin));
        if (direction == "output") outputs.push_back(std::move(pin));
      },
      FirstStep::ends_the_list);
  // The record echoes the requested name, not the stored display name, which may differ in case,
  // and it never carries a class path.
  return node_info(name, std::nullopt, is_pure, std::move(inputs), std::move(outputs), "imported");
}

}  // namespace

std::optional<ojson> find_node_info(const Db& db, const std::string& name) {
  if (auto info = from_signature(db, name)) return info;
  const auto node_id = find_node_id(db, name);
  if (!node_id) return std::nullopt;
  return from_stored_node(db, name, *node_id);
}

ojson list_cpp_class_summaries(const Db& db, const std::string& project_id) {
  // The correlated count gives 0 for a class with no methods; parent may be NULL, while the other
  // columns are read as text.
  Statement stmt = db.prepare(
      "SELECT c.id, c.project_id, c.name, c.parent, c.file_path,\n"
      "        (SELECT COUNT(*) FROM cpp_methods m WHERE m.class_id = c.id) AS method_count\n"
      "   FROM cpp_classes c WHERE c.project_id = ?1 ORDER BY c.name ASC");
  stmt.bind(project_id);
  ojson list = ojson::array();
  while (stmt.step()) {
    list.push_back(ojson{{"id", stmt.text(0)},
                         {"project_id", stmt.text(1)},
                         {"name", stmt.text(2)},
                         {"parent", stmt.optional_text(3)},
                         {"file_path", stmt.text(4)},
                         {"method_count", stmt.integer(5)}});
  }
  return list;
}

std::optional<ojson> find_cpp_class_detail(const Db& db, const std::string& id) {
  ojson detail;
  try {
    // Any Error here, a missing row included, gives nothing, and the handler turns that into 404.
    const Statement row =
        db.one("SELECT id, name, parent, file_path, header FROM cpp_classes WHERE id = ?1", id);
    detail = ojson{{"id", row.text(0)},
                   {"name", row.text(1)},
                   {"parent", row.optional_text(2)},
                   {"file_path", row.text(3)},
                   {"header", row.text(4)}};
  } catch (const Error&) {
    return std::nullopt;
  }
  Statement stmt = db.prepare(
      "SELECT id, name, signature, body FROM cpp_methods WHERE class_id = ?1 ORDER BY order_index "
      "ASC");
  stmt.bind(id);
  ojson methods = ojson::array();
  while (stmt.step()) {
    methods.push_back(ojson{{"id", stmt.text(0)},
                            {"name", stmt.text(1)},
                            {"signature", stmt.text(2)},
                            {"body", stmt.optional_text(3)}});
  }
  // The methods key is always present, as an empty array when the class has none.
  detail["methods"] = std::move(methods);
  return detail;
}

}  // namespace wv
