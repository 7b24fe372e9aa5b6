/*
 * Wraps the SQLite C API: Db owns a connection, Statement owns one prepared statement and reads
 * its columns by strict storage class, PreparedStatements keeps statements by their SQL text for
 * reuse, and Transaction brackets work in BEGIN IMMEDIATE and COMMIT. Every engine failure becomes
 * an Error carrying SQLite's own message. Writes made outside an explicit transaction hold a
 * WriteTurn for as long as the engine runs them.
 */
#include "lib/sql.h"

#include "lib/format.h"

namespace wv {
namespace {

// Gives the word used in wrong_type's message; SQLITE_NULL and any unknown code both read as
// "Null".
const char* storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql)
    : db_(db), stmt_(nullptr, sqlite3_finalize) {
  sqlite3_stmt* raw = nullptr;
  // Only the first statement in sql is prepared, because the tail pointer is ignored. The explicit
  // length means the text need not end in a NUL.
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  // The handle is stored before rc is checked, so even a partly prepared statement is finalized
  // when fail() throws.
  stmt_.reset(raw);
  if (rc != SQLITE_OK) fail();
}

// Reads the connection's latest error, so it must be called right after the failing call, before
// any other call on that connection.
void Statement::fail() const { throw Error(sqlite3_errmsg(db_)); }

// With SQLITE_TRANSIENT SQLite copies the bytes, so the caller's view may end as soon as this
// returns.
void Statement::bind_one(int index, std::string_view value) {
  if (sqlite3_bind_text64(stmt_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK) {
    fail();
  }
}

// With SQLITE_STATIC nothing is copied: the text must stay alive until the statement is reset,
// rebound or finalized.
void Statement::bind_one(int index, Borrowed value) {
  if (sqlite3_bind_text64(stmt_.get(), index, value.text.data(), value.text.size(), SQLITE_STATIC,
                          SQLITE_UTF8) != SQLITE_OK) {
    fail();
  }
}

void Statement::bind_one(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) fail();
}

void Statement::bind_one(int index, double value) {
  if (sqlite3_bind_double(stmt_.get(), index, value) != SQLITE_OK) fail();
}

void Statement::bind_one(int index, Null) {
  if (sqlite3_bind_null(stmt_.get(), index) != SQLITE_OK) fail();
}

bool Statement::step() {
  // A turn is taken only for a statement that writes, outside an explicit transaction, and only on
  // the first step, so the later steps of a row loop reuse it.
  if (!turn_ && sqlite3_get_autocommit(db_) && !sqlite3_stmt_readonly(stmt_.get())) {
    turn_ = WriteTurn::take(db_);
  }
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  // Done or failed: a write of its own has committed or rolled back.
  turn_.release();
  if (rc == SQLITE_DONE) return false;
  fail();
}

void Statement::run() {
  while (step()) {
  }
}

// The statement is reset before the turn is released, so its implicit write has ended first. The
// bindings are cleared so a reused statement carries no old values into its next run.
void Statement::reset() {
  sqlite3_reset(stmt_.get());
  turn_.release();
  sqlite3_clear_bindings(stmt_.get());
}

// A NULL in column 2 named notes yields, for example, "Invalid column type Null at index: 2, name:
// notes".
void Statement::wrong_type(int column) const {
  throw Error(wv::format("Invalid column type {} at index: {}, name: {}",
                         storage_class_name(sqlite3_column_type(stmt_.get(), column)), column,
                         sqlite3_column_name(stmt_.get(), column)));
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

std::string Statement::text(int column) const {
  // Only TEXT is accepted: an integer is not converted to a string here; it throws.
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_TEXT) wrong_type(column);
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  // The length comes from column_bytes, read after column_text, so text with embedded NUL bytes
  // keeps its full size.
  return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column)));
}

std::optional<std::string> Statement::optional_text(int column) const {
  // Only NULL gives nullopt; any other value that is not text still throws.
  if (is_null(column)) return std::nullopt;
  return text(column);
}

std::int64_t Statement::integer(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_INTEGER) wrong_type(column);
  return sqlite3_column_int64(stmt_.get(), column);
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
  if (is_null(column)) return std::nullopt;
  return integer(column);
}

double Statement::real(int column) const {
  const int type = sqlite3_column_type(stmt_.get(), column);
  // Both REAL and INTEGER are accepted, so an integer 3 reads as 3.0.
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) wrong_type(column);
  return sqlite3_column_double(stmt_.get(), column);
}

Db::Db(const std::string& path, int flags) : db_(nullptr, sqlite3_close) {
  // Before the engine starts: without memory statistics its allocations take no global lock,
  // which bulk writes otherwise pay for on every row. Refused, harmlessly, once it has started.
  [[maybe_unused]] static const int no_statistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    // raw can be null when the connection could not even be allocated, so the message then comes
    // from the return code instead.
    std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    throw Error(wv::format("{}: {}", message, path));
  }
}

void Db::exec(const std::string& sql) const {
  // Inside an explicit transaction no turn is taken, because the Transaction already holds one.
  const WriteTurn turn =
      sqlite3_get_autocommit(db_.get()) ? WriteTurn::take(db_.get()) : WriteTurn();
  char* message = nullptr;
  // sqlite3_exec runs every statement in the string in turn, which is how the multi-statement
  // schema scripts are applied.
  if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::unique_ptr<char, void (*)(void*)> owned(message, sqlite3_free);
    throw Error(owned ? owned.get() : sqlite3_errmsg(db_.get()));
  }
}

Statement& PreparedStatements::operator()(std::string_view sql) {
  const auto found = statements_.find(sql);
  if (found != statements_.end()) {
    // A cached statement is reset, with its bindings cleared, before it is handed back, so the
    // caller always binds and steps from a fresh start.
    found->second.reset();
    return found->second;
  }
  return statements_.try_emplace(std::string(sql), db_.handle(), sql).first->second;
}

Transaction::Transaction(const Db& db) : db_(db), turn_(WriteTurn::take(db.handle())) {
  // BEGIN IMMEDIATE takes the write lock at once, and the turn is already held by the time it
  // does.
  db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  // Errors from the rollback are ignored, because a destructor must not throw.
  if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  // If COMMIT throws, open_ stays true, so the destructor rolls the work back.
  db_.exec("COMMIT");
  open_ = false;
  turn_.release();
}

}  // namespace wv
