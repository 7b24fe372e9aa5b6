/*
 * Resolves node names to a type code, purity and pins, and searches the stored function
 * signatures. resolve_one tries the node_signatures table first, then a node stored in some
 * function's graph. If neither matches, it answers a record marked not found, and any failure in
 * those first two lookups counts as no match. classify_node_type derives the code from the
 * lowercased name and the purity flag alone. resolve_nodes and search_signatures both use it for
 * signature rows.
 */
#include <array>
#include <optional>

#include "commands/graph.h"
#include "lib/text_case.h"

namespace wv {
namespace {

// This is a substring test, so a word matches anywhere: "foreachloop" holds "foreach".
bool contains_any(std::string_view text, std::span<const std::string_view> words) {
  for (const auto word : words) {
    if (text.find(word) != std::string_view::npos) return true;
  }
  return false;
}

constexpr std::array<std::string_view, 3> kLoopWords = {"sequence", "foreach", "for each"};

// Unlike kLoopWords, these match only the whole lowercased name: "delay" matches, "delay until
// next tick" does not.
constexpr std::array<std::string_view, 12> kFlowMacros = {
    "don",     "do n",     "gate",     "delay",     "doonce",    "do once",
    "isvalid", "is valid", "flipflop", "flip flop", "multigate", "multi gate"};

constexpr std::array<std::string_view, 34> kOperatorWords = {
    "+",     "-",     "*",        "/",         "==",     "!=",     ">=",    "<=",       ">",
    "<",     "add",   "subtract", "multiply",  "divide", "modulo", "equal", "notequal", "greater",
    "less",  "and",   "or",       "not",       "clamp",  "min",    "max",   "abs",      "ceil",
    "floor", "round", "lerp",     "normalize", "dot",    "cross",  "length"};

// An operator word opens the name or follows a space inside it.
bool names_operator(std::string_view lower) {
  // Example: "vector length" has " length" after a space, and "add_int" starts with "add"; both
  // count.
  for (const auto word : kOperatorWords) {
    if (lower.starts_with(word)) return true;
    if (lower.find(std::string(" ") + std::string(word)) != std::string_view::npos) return true;
  }
  return false;
}

struct ResolvedPin {
  std::string name;
  std::string direction;
  std::string pin_type;
};

// Yields nothing unless the value is an object holding a string under key, so a number or null
// there reads as absent.
std::optional<std::string> text_at(const json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A stored pin list that is not a JSON array reads as no pins.
std::vector<ResolvedPin> parse_signature_pins(const std::string& pins_json) {
  json parsed;
  try {
    parsed = parse_json(pins_json);
  } catch (const Error&) {
    return {};
  }
  if (!parsed.is_array()) return {};
  std::vector<ResolvedPin> pins;
  // A non-object entry still adds a pin with every default: an empty name, direction "input" and
  // type "any". "type" wins over "pin_type" when both are strings.
  for (const json& entry : parsed) {
    auto pin_type = text_at(entry, "type");
    if (!pin_type) pin_type = text_at(entry, "pin_type");
    pins.push_back({text_at(entry, "name").value_or(""),
                    text_at(entry, "direction").value_or("input"), pin_type.value_or("any")});
  }
  return pins;
}

ojson pins_record(const std::vector<ResolvedPin>& pins) {
  ojson list = ojson::array();
  for (const auto& pin : pins) {
    list.push_back(
        ojson{{"name", pin.name}, {"direction", pin.direction}, {"pin_type", pin.pin_type}});
  }
  return list;
}

ojson resolved(const std::string& name, std::string_view node_type, bool is_pure,
               const std::vector<ResolvedPin>& pins) {
  return ojson{{"name", name},
               {"found", true},
               {"node_type", node_type},
               {"is_pure", is_pure},
               {"pins", pins_record(pins)}};
}

// Any failure of this lookup counts as no match, so the stored nodes get their turn.
std::optional<ojson> resolve_by_signature(const Db& db, const std::string& name) {
  try {
    // Matches the name or the same name prefixed K2_, ignoring case, so "getactorlocation" also
    // finds "K2_GetActorLocation". ORDER BY source DESC keeps one row when several match, and the
    // answer carries func_name as stored, not the name asked.
    Statement row = db.prepare(
        "SELECT func_name, is_pure, pins_json FROM node_signatures WHERE lower(func_name) = "
        "lower(?1) OR lower(func_name) = lower(?2) ORDER BY source DESC LIMIT 1");
    row.bind(name, "K2_" + name);
    if (!row.step()) return std::nullopt;
    const std::string func_name = row.text(0);
    const bool is_pure = row.flag(1);
    const std::string pins_json = row.text(2);
    return resolved(func_name, classify_node_type(func_name, is_pure), is_pure,
                    parse_signature_pins(pins_json));
  } catch (const Error&) {
    return std::nullopt;
  }
}

struct StoredNode {
  std::string id;
  std::string node_type;
  std::string display_name;
};

std::optional<StoredNode> find_stored_node(const Db& db, const std::string& name) {
  try {
    // When several functions hold a node with this shown name, the node whose function changed
    // last is taken.
    Statement row = db.prepare(
        "SELECT n.id, n.node_type, n.display_name FROM nodes n JOIN functions f ON f.id = "
        "n.function_id WHERE lower(n.display_name) = lower(?1) ORDER BY f.updated_at DESC LIMIT 1");
    row.bind(name);
    if (!row.step()) return std::nullopt;
    return StoredNode{row.text(0), row.text(1), row.text(2)};
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The node's own pins; a failure to prepare or bind their statement fails the whole command.
ojson resolve_by_stored_node(const Db& db, const StoredNode& node) {
  Statement stmt = db.prepare(
      "SELECT name, direction, pin_type FROM pins WHERE node_id = ?1 ORDER BY sort_order");
  stmt.bind(node.id);
  std::vector<ResolvedPin> pins;
  read_readable_rows(stmt, [&](const Statement& row) {
    pins.push_back({row.text(0), row.text(1), row.text(2)});
  });
  // Pure unless some pin has type "exec", so a node with no pins counts as pure.
  bool is_pure = true;
  for (const auto& pin : pins) is_pure = is_pure && pin.pin_type != "exec";
  return resolved(node.display_name, node.node_type, is_pure, pins);
}

ojson resolve_one(const Db& db, const std::string& name) {
  // A signature row wins over a stored node of the same name.
  if (auto match = resolve_by_signature(db, name)) return std::move(*match);
  if (const auto node = find_stored_node(db, name)) return resolve_by_stored_node(db, *node);
  // The keys stay, with null values, so every answer entry has the same shape.
  return ojson{{"name", name},
               {"found", false},
               {"node_type", nullptr},
               {"is_pure", nullptr},
               {"pins", nullptr}};
}

}  // namespace

std::string_view classify_node_type(std::string_view name, bool is_pure) {
  const std::string lower = lower_case(name);
  // The checks run in order, so "branch" gives "Br" even when pure, and a loop or flow macro name
  // gives "Mc" before operators are tried. "Op" needs is_pure, so an impure "add" falls to "F".
  if (lower == "branch") return "Br";
  if (contains_any(lower, kLoopWords)) return "Mc";
  for (const auto macro : kFlowMacros) {
    if (lower == macro) return "Mc";
  }
  if (is_pure && names_operator(lower)) return "Op";
  return "F";
}

ojson resolve_nodes(const Call& call) {
  const auto names = call.arg<std::vector<std::string>>("names");
  const auto db = call.db();
  ojson list = ojson::array();
  // One entry per name, in the order sent; a repeated name is resolved again.
  for (const auto& name : names) list.push_back(resolve_one(*db, name));
  return list;
}

ojson search_signatures(const Call& call) {
  const auto query = call.arg<std::string>("query");
  // limit defaults to 40 when absent and is bound unchecked; a negative value leaves SQLite's
  // LIMIT unbounded.
  const auto limit = call.arg<std::optional<std::int64_t>>("limit").value_or(40);
  // "%" and "_" in the query stay wildcards; the query only ever reaches the engine bound.
  const std::string pattern = "%" + lower_case(query) + "%";
  const auto db = call.db();
  Statement stmt = db->prepare(
      "SELECT func_name, class_path, is_pure, pins_json FROM node_signatures WHERE "
      "lower(func_name) "
      "LIKE ?1 ORDER BY func_name ASC LIMIT ?2");
  stmt.bind(pattern, limit);
  ojson list = ojson::array();
  read_readable_rows(stmt, [&](const Statement& row) {
    const std::string func_name = row.text(0);
    const bool is_pure = row.flag(2);
    // pins_json goes back as the stored text, unparsed, while resolve_nodes answers parsed pins.
    ojson match{{"func_name", func_name},
                {"node_type", classify_node_type(func_name, is_pure)},
                {"is_pure", is_pure},
                {"pins_json", row.text(3)}};
    list.push_back(std::move(match));
  });
  return list;
}

}  // namespace wv
