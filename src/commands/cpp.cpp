/*
 * Serves the commands that store and read C++ classes and their methods. The two parse commands
 * only turn text into parsed JSON and never open the database. Import and resync take that parsed
 * form and write a class row together with its method rows inside one transaction. The read
 * commands check the class id with require_item before querying, and return class records or
 * methods sorted by order_index. cpp_commands exposes the command table to the dispatcher.
 */
#include <array>
#include <chrono>

#include "commands/cpp_parse.h"
#include "commands/dispatcher.h"
#include "commands/not_found.h"
#include "lib/ids.h"

namespace wv {
namespace {

// The column order here must match the indexes cpp_class_record reads (0 to 8). Queries append
// their own WHERE or ORDER BY to it.
constexpr const char* kClassColumns =
    "SELECT id, project_id, name, parent, file_path, header, impl, created_at, updated_at "
    "FROM cpp_classes";
// The column order must match cpp_method_record's indexes 0 to 5.
constexpr const char* kMethodColumns =
    "SELECT id, class_id, name, signature, body, order_index FROM cpp_methods";

ojson cpp_class_record(const Statement& row) {
  return ojson{{"id", row.text(0)},
               {"project_id", row.text(1)},
               {"name", row.text(2)},
               {"parent", row.optional_text(3)},
               {"file_path", row.text(4)},
               {"header", row.text(5)},
               {"impl", row.optional_text(6)},
               {"created_at", row.integer(7)},
               {"updated_at", row.integer(8)}};
}

ojson cpp_method_record(const Statement& row) {
  return ojson{
      {"id", row.text(0)},        {"class_id", row.text(1)},      {"name", row.text(2)},
      {"signature", row.text(3)}, {"body", row.optional_text(4)}, {"order_index", row.integer(5)}};
}

ojson load_cpp_class(const Db& db, std::string_view id) {
  return cpp_class_record(db.one(std::string(kClassColumns) + " WHERE id = ?1", id));
}

// New ids and positions from 0, in list order.
void insert_methods(const Db& db, std::string_view class_id,
                    const std::vector<ParsedMethod>& methods) {
  // Numbering restarts at 0 on every call, so after a resync the positions follow the new parsed
  // order with no gaps.
  std::int64_t position = 0;
  for (const ParsedMethod& method : methods) {
    db.run(
        "INSERT INTO cpp_methods (id, class_id, name, signature, body, order_index) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        new_uuid(), class_id, method.name, method.signature, method.body, position++);
  }
}

// A clock standing before 1970 stamps 0 rather than failing the import.
std::int64_t import_time() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

ojson parse_cpp_header_command(const Call& call) {
  const auto content = call.arg<std::string>("content");
  const auto file_path = call.arg<std::optional<std::string>>("filePath");
  // The file path is optional and is passed to the parser unchanged.
  return parsed_cpp_file_json(parse_cpp_header(content, file_path));
}

ojson parse_cpp_impl_command(const Call& call) {
  auto methods = call.arg<std::vector<ParsedMethod>>("headerMethods");
  const auto content = call.arg<std::string>("content");
  // The methods parsed from the header go to the parser along with the implementation text.
  return parsed_methods_json(parse_cpp_impl(std::move(methods), content));
}

ojson import_cpp_class(const Call& call) {
  const auto project_id = call.arg<std::string>("projectId");
  const auto file_path = call.arg<std::string>("filePath");
  const auto parsed = call.arg<ParsedCppFile>("parsed");
  const auto db = call.db();
  require_item(*db, kProjectItem, project_id);
  const std::string id = new_uuid();
  // The time is taken once and bound as ?8 to both created_at and updated_at, so a new class
  // starts with equal stamps.
  const std::int64_t now = import_time();
  // One transaction: a failing method leaves no class behind with part of its methods.
  Transaction transaction(*db);
  db->run(
      "INSERT OR REPLACE INTO cpp_classes (id, project_id, name, parent, file_path, header, impl, "
      "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)",
      id, project_id, parsed.class_name, parsed.parent, file_path, parsed.header,
      parsed.impl_content, now);
  insert_methods(*db, id, parsed.methods);
  transaction.commit();
  // The class is read back after the commit, so the caller gets the row as it was stored.
  return load_cpp_class(*db, id);
}

ojson list_cpp_classes(const Call& call) {
  const auto project_id = call.arg<std::string>("projectId");
  const auto db = call.db();
  Statement stmt =
      db->prepare(std::string(kClassColumns) + " WHERE project_id = ?1 ORDER BY name ASC");
  stmt.bind(project_id);
  ojson list = ojson::array();
  while (stmt.step()) list.push_back(cpp_class_record(stmt));
  return list;
}

ojson get_cpp_header(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  require_item(*db, kCppClassItem, id);
  return load_cpp_class(*db, id);
}

ojson get_cpp_method(const Call& call) {
  const auto class_id = call.arg<std::string>("classId");
  const auto method_name = call.arg<std::string>("methodName");
  const auto db = call.db();
  require_item(*db, kCppClassItem, class_id);
  // The class was checked first, so a missing class is reported as a class. Any Error from this
  // query is then reported as a missing method, carrying the query's message.
  try {
    return cpp_method_record(db->one(
        std::string(kMethodColumns) + " WHERE class_id = ?1 AND name = ?2", class_id, method_name));
  } catch (const Error& e) {
    throw not_found("Method", e.message);
  }
}

ojson get_cpp_full(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  require_item(*db, kCppClassItem, id);
  ojson cpp_class = load_cpp_class(*db, id);
  // order_index gives the list order that insert_methods stored.
  Statement stmt =
      db->prepare(std::string(kMethodColumns) + " WHERE class_id = ?1 ORDER BY order_index ASC");
  stmt.bind(id);
  ojson methods = ojson::array();
  while (stmt.step()) methods.push_back(cpp_method_record(stmt));
  return ojson{{"class", std::move(cpp_class)}, {"methods", std::move(methods)}};
}

ojson resync_cpp_class(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto parsed = call.arg<ParsedCppFile>("parsed");
  const auto db = call.db();
  require_item(*db, kCppClassItem, id);
  // One transaction: the old method list stays whole unless the new one is stored whole.
  Transaction transaction(*db);
  // updated_at comes from SQLite's unixepoch() here, while import takes its time from the system
  // clock.
  db->run(
      "UPDATE cpp_classes SET name = ?1, parent = ?2, header = ?3, impl = ?4, "
      "updated_at = unixepoch() WHERE id = ?5",
      parsed.class_name, parsed.parent, parsed.header, parsed.impl_content, id);
  // The old methods are deleted before the new ones are inserted, in the same transaction. Every
  // method gets a new id, so no method id from before the resync survives it.
  db->run("DELETE FROM cpp_methods WHERE class_id = ?1", id);
  insert_methods(*db, id, parsed.methods);
  transaction.commit();
  return load_cpp_class(*db, id);
}

ojson delete_cpp_class(const Call& call) {
  const auto id = call.arg<std::string>("id");
  const auto db = call.db();
  // There is no require_item check here, so an unknown id is not reported; the command still
  // returns null.
  db->run("DELETE FROM cpp_classes WHERE id = ?1", id);
  return nullptr;
}

constexpr std::array kCppCommands = {
    Command{"parse_cpp_header", Run::sync, parse_cpp_header_command},
    Command{"parse_cpp_impl", Run::sync, parse_cpp_impl_command},
    Command{"import_cpp_class", Run::sync, import_cpp_class},
    Command{"list_cpp_classes", Run::sync, list_cpp_classes},
    Command{"get_cpp_header", Run::sync, get_cpp_header},
    Command{"get_cpp_method", Run::sync, get_cpp_method},
    Command{"get_cpp_full", Run::sync, get_cpp_full},
    Command{"resync_cpp_class", Run::sync, resync_cpp_class},
    Command{"delete_cpp_class", Run::sync, delete_cpp_class},
};

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const Command> cpp_commands() { return kCppCommands; }

}  // namespace wv
