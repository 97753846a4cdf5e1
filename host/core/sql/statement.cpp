/*
 * Owns one sqlite3_stmt as a move-only value: prepare() creates it, and the destructor finalizes
 * it. bind() calls chain and record only the first failing code, which step() answers before
 * running anything. Normal use is prepare, bind, then step or run, with reset to start again.
 * execute_all serves texts of several statements without a Statement.
 */
#include "core/sql/statement.hpp"

#include <limits>
#include <utility>

#include "core/sql/sql_texts.hpp"

namespace quillane {

Outcome<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
  // sqlite3_prepare_v2 takes the length as an int, so longer text is refused as too big.
  if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return Failure{sql_texts::database_error(SQLITE_TOOBIG, sqlite3_errstr(SQLITE_TOOBIG))};
  sqlite3_stmt* statement = nullptr;
  // No tail pointer is asked for, so any text after the first statement is never prepared.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
    return Failure{sql_texts::database_error(db)};
  // Empty text, or text of only comments or whitespace, prepares with SQLITE_OK and yields no
  // statement.
  if (!statement) return Failure{sql_texts::database_error(SQLITE_MISUSE, "the text holds no statement")};
  return Statement(db, statement);
}

// The moved-from object keeps db_ but holds no statement; sqlite3_finalize of null is a no-op, so
// its destructor does nothing.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)), bind_failure_(other.bind_failure_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The held statement is finalized before the other's is taken over.
    sqlite3_finalize(statement_);
    db_ = other.db_;
    statement_ = std::exchange(other.statement_, nullptr);
    bind_failure_ = other.bind_failure_;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::bind(int index, std::int64_t value) {
  // Only the first failure is kept, so a later bind cannot hide it.
  if (const int rc = sqlite3_bind_int64(statement_, index, value); rc != SQLITE_OK && bind_failure_ == SQLITE_OK)
    bind_failure_ = rc;
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT copies the text, so the caller's buffer may go away right after the call.
  const int rc = text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
                     ? SQLITE_TOOBIG
                     : sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                         SQLITE_TRANSIENT);
  if (rc != SQLITE_OK && bind_failure_ == SQLITE_OK) bind_failure_ = rc;
  return *this;
}

Statement& Statement::bind(int index, std::span<const std::uint8_t> blob) {
  const int rc = blob.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
                     ? SQLITE_TOOBIG
                     : sqlite3_bind_blob(statement_, index, blob.data(), static_cast<int>(blob.size()),
                                         SQLITE_TRANSIENT);
  if (rc != SQLITE_OK && bind_failure_ == SQLITE_OK) bind_failure_ = rc;
  return *this;
}

Statement& Statement::bind(int index, sqlite3_value* value) {
  if (const int rc = sqlite3_bind_value(statement_, index, value); rc != SQLITE_OK && bind_failure_ == SQLITE_OK)
    bind_failure_ = rc;
  return *this;
}

Outcome<bool> Statement::step() {
  // Uses the stored code's generic text, since the connection's last error may belong to another
  // call.
  if (bind_failure_ != SQLITE_OK) return Failure{sql_texts::database_error(bind_failure_, sqlite3_errstr(bind_failure_))};
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return Failure{sql_texts::database_error(db_)};
}

Outcome<> Statement::run() {
  // Rows are stepped over and dropped; the first failure ends the loop.
  for (;;) {
    auto stepped = step();
    if (!stepped) return Failure{std::move(stepped).failure()};
    if (!*stepped) return {};
  }
}

Statement& Statement::reset() {
  // Bindings survive sqlite3_reset; its return code is not checked.
  sqlite3_reset(statement_);
  return *this;
}

std::string Statement::text(int column) const {
  // sqlite3_column_text is called before sqlite3_column_bytes, so the count is that of the UTF-8
  // text; a NULL column gives an empty string.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

std::vector<std::uint8_t> Statement::blob(int column) const {
  // The same order holds for blobs; a NULL or empty blob gives an empty vector.
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  return bytes ? std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement_, column))
               : std::vector<std::uint8_t>();
}

Outcome<> execute_all(sqlite3* db, const char* sql) {
  // No error-message argument is passed; the failure text comes from the connection.
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return Failure{sql_texts::database_error(db)};
  return {};
}

}  // namespace quillane
