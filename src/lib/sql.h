#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "lib/error.h"
#include "lib/write_turn.h"

namespace wv {

// Null binds SQL NULL; used where a statement writes a nullable column from an absent value.
struct Null {};

// A text bound without a copy, for large values; it must stay unchanged until the statement has
// run.
struct Borrowed {
  std::string_view text;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);

  // Binds the values to ?1, ?2, ... in order.
  template <class... Values>
  Statement& bind(const Values&... values) {
    int index = 0;
    (bind_one(++index, values), ...);
    return *this;
  }

  // Steps once: true when a row is ready, false when the statement is done. A write outside a
  // transaction holds the write turn from its first step until it is done or reset.
  bool step();
  // Runs to completion, ignoring rows.
  void run();
  void reset();

  // Strict column readers: a value of another storage class fails with the reader's text.
  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::int64_t integer(int column) const;
  std::optional<std::int64_t> optional_integer(int column) const;
  double real(int column) const;
  bool flag(int column) const { return integer(column) != 0; }
  bool is_null(int column) const;

 private:
  void bind_one(int index, std::string_view value);
  void bind_one(int index, const std::string& value) { bind_one(index, std::string_view(value)); }
  void bind_one(int index, const char* value) { bind_one(index, std::string_view(value)); }
  void bind_one(int index, std::int64_t value);
  void bind_one(int index, int value) { bind_one(index, static_cast<std::int64_t>(value)); }
  void bind_one(int index, bool value) { bind_one(index, static_cast<std::int64_t>(value)); }
  void bind_one(int index, double value);
  void bind_one(int index, Null);
  void bind_one(int index, Borrowed value);
  template <class T>
  void bind_one(int index, const std::optional<T>& value) {
    if (value) {
      bind_one(index, *value);
    } else {
      bind_one(index, Null{});
    }
  }
  [[noreturn]] void fail() const;
  [[noreturn]] void wrong_type(int column) const;

  sqlite3* db_;
  WriteTurn turn_;  // declared before the statement, so it is given back after the finalize
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt_;
};

// One open connection. Owns the handle; closing happens with the object.
class Db {
 public:
  Db(const std::string& path, int flags);

  sqlite3* handle() const { return db_.get(); }
  Statement prepare(std::string_view sql) const { return Statement(db_.get(), sql); }
  // Runs a batch of statements, each committing on its own, holding the write turn outside a
  // transaction.
  void exec(const std::string& sql) const;
  std::int64_t changes() const { return sqlite3_changes64(db_.get()); }

  // Runs a single-row query; no row answers "Query returned no rows".
  template <class... Values>
  Statement one(std::string_view sql, const Values&... values) const {
    Statement stmt = prepare(sql);
    stmt.bind(values...);
    if (!stmt.step()) throw Error("Query returned no rows");
    return stmt;
  }

  template <class... Values>
  void run(std::string_view sql, const Values&... values) const {
    prepare(sql).bind(values...).run();
  }

 private:
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_;
};

// Statements prepared once and reset before each use, for writes that run the same few
// statements for many rows.
class PreparedStatements {
 public:
  explicit PreparedStatements(const Db& db) : db_(db) {}

  // The statement for this text, reset, with its earlier values cleared.
  Statement& operator()(std::string_view sql);

  template <class... Values>
  void run(std::string_view sql, const Values&... values) {
    (*this)(sql).bind(values...).run();
  }

 private:
  const Db& db_;
  std::map<std::string, Statement, std::less<>> statements_;
};

// BEGIN IMMEDIATE on construction; COMMIT on commit(); ROLLBACK otherwise, and after a failed
// COMMIT, so a connection is never left inside a transaction. The write turn is taken before the
// BEGIN and given back when the transaction ends.
class Transaction {
 public:
  explicit Transaction(const Db& db);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  void commit();

 private:
  const Db& db_;
  WriteTurn turn_;
  bool open_ = true;
};

}  // namespace wv
