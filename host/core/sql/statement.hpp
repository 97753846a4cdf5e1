// One prepared statement, finalized when it goes out of scope. Its failures
// are the database's failure text (sql_texts::database_error).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/outcome.hpp"

namespace quillane {

class Statement {
 public:
  // Prepares the first statement of sql.
  static Outcome<Statement> prepare(sqlite3* db, std::string_view sql);

  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds by position, from 1. A failed bind is answered by the next step.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::span<const std::uint8_t> blob);
  // A value read by another statement, of any connection, as it is.
  Statement& bind(int index, sqlite3_value* value);

  // One step: true when it gave a row, false when the statement is done.
  Outcome<bool> step();
  // Steps until the statement is done, ignoring any rows.
  Outcome<> run();
  // Ready to step again from the start, with the same bindings.
  Statement& reset();

  std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string text(int column) const;
  std::vector<std::uint8_t> blob(int column) const;
  // The column's value as it is, valid until the next step.
  sqlite3_value* value(int column) const { return sqlite3_column_value(statement_, column); }

 private:
  Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  int bind_failure_ = SQLITE_OK;
};

// Runs every statement of sql (sqlite3_exec); the database's failure text.
Outcome<> execute_all(sqlite3* db, const char* sql);

}  // namespace quillane
