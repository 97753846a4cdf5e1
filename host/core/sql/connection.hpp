// One open SQLite connection with its statement cache. Only its connection
// worker's thread touches it: the jobs given to the worker (the commands'
// statements, the migrations) are handed it there.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/bridge/command.hpp"
#include "core/bridge/outcome.hpp"
#include "core/sql/statement_cache.hpp"

namespace quillane {

struct ConnectionOptions {
  std::filesystem::path file;
  bool read_only = false;
};

class Connection {
 public:
  static constexpr std::size_t statement_cache_capacity = 100;
  static constexpr int busy_timeout_ms = 5000;

  // Opens the file (never creating it) with foreign keys on and the busy
  // time-out set, and reads its schema so a file SQLite cannot use fails here.
  // Answers the connection or the database's failure text.
  static Outcome<std::unique_ptr<Connection>> open(const ConnectionOptions& options);

  // Creates a new, empty database file in write-ahead-log mode; a file of no
  // bytes at that place is made one where it lies.
  static Outcome<> create_file(const std::filesystem::path& file);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs every statement of query; answers [rows affected, last insert id].
  CommandResponse execute(std::string_view query, const Json& values);
  // Runs every statement of query; answers their rows as objects in column order,
  // as JSON text (CommandResponse::ok_text). leading, when set, gets the
  // text of the first rows early (LeadingText).
  CommandResponse select(std::string_view query, const Json& values, LeadingText leading = {});

  // A transaction is open on the connection.
  bool in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }
  // Whether the connection still answers a statement.
  bool test();

  sqlite3* handle() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db), cache_(statement_cache_capacity) {}
  // Calls on_statement for each statement of query, prepared and bound, in order;
  // stops at the first failure.
  template <typename OnStatement>
  Outcome<> run(std::string_view query, const Json& values, OnStatement&& on_statement);

  sqlite3* db_;
  StatementCache cache_;
  sqlite3_stmt* probe_ = nullptr;  // kept apart so it takes no place of the page's statements
  Bytes answer_text_;              // every select's rows are written here, then copied out at their size
};

}  // namespace quillane
