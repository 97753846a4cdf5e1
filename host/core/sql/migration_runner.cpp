#include "core/sql/migration_runner.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "core/sql/checksum.hpp"
#include "core/sql/sql_texts.hpp"

namespace quillane {
namespace {

constexpr char create_ledger[] =
    "CREATE TABLE IF NOT EXISTS _quillane_migrations (\n"
    "  version BIGINT PRIMARY KEY,\n"
    "  description TEXT NOT NULL,\n"
    "  installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
    "  success BOOLEAN NOT NULL,\n"
    "  checksum BLOB NOT NULL,\n"
    "  execution_time BIGINT NOT NULL\n"
    ")";
constexpr char first_failed_version[] =
    "SELECT version FROM _quillane_migrations WHERE success = false ORDER BY version LIMIT 1";
constexpr char applied_versions[] = "SELECT version, checksum FROM _quillane_migrations ORDER BY version";
constexpr char record_migration[] =
    "INSERT INTO _quillane_migrations (version, description, success, checksum, execution_time) "
    "VALUES (?1, ?2, TRUE, ?3, -1)";
constexpr char record_duration[] = "UPDATE _quillane_migrations SET execution_time = ?1 WHERE version = ?2";

using Checksum = std::vector<std::uint8_t>;

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// A failure of the runner's own bookkeeping.
struct LedgerFailure {
  std::string text;
};

LedgerFailure ledger_failure(sqlite3* db) {
  return {"while executing migrations: " + sql_texts::database_error(db)};
}

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) throw ledger_failure(db);
  return Statement(statement);
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw ledger_failure(db);
}

void step_done(sqlite3* db, sqlite3_stmt* statement) {
  if (sqlite3_step(statement) != SQLITE_DONE) throw ledger_failure(db);
}

std::optional<std::int64_t> partially_applied(sqlite3* db) {
  Statement statement = prepare(db, first_failed_version);
  const int rc = sqlite3_step(statement.get());
  if (rc == SQLITE_ROW) return sqlite3_column_int64(statement.get(), 0);
  if (rc != SQLITE_DONE) throw ledger_failure(db);
  return std::nullopt;
}

std::map<std::int64_t, Checksum> applied(sqlite3* db) {
  std::map<std::int64_t, Checksum> rows;
  Statement statement = prepare(db, applied_versions);
  for (int rc; (rc = sqlite3_step(statement.get())) != SQLITE_DONE;) {
    if (rc != SQLITE_ROW) throw ledger_failure(db);
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement.get(), 1));
    const int size = sqlite3_column_bytes(statement.get(), 1);
    rows[sqlite3_column_int64(statement.get(), 0)] = Checksum(bytes, bytes + size);
  }
  return rows;
}

// Fails with the text of the migration's own statements.
Outcome<> apply(sqlite3* db, const Migration& migration, const Checksum& checksum) {
  exec(db, "BEGIN");
  const auto started = std::chrono::steady_clock::now();
  if (sqlite3_exec(db, migration.sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::string text = "while executing migration " + std::to_string(migration.version) + ": " +
                       sql_texts::database_error(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return Failure{std::move(text)};
  }
  try {
    Statement insert = prepare(db, record_migration);
    sqlite3_bind_int64(insert.get(), 1, migration.version);
    sqlite3_bind_text(insert.get(), 2, migration.description.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert.get(), 3, checksum.data(), static_cast<int>(checksum.size()), SQLITE_TRANSIENT);
    step_done(db, insert.get());
    exec(db, "COMMIT");
  } catch (const LedgerFailure&) {
    const LedgerFailure failure = ledger_failure(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw failure;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
  Statement update = prepare(db, record_duration);
  sqlite3_bind_int64(update.get(), 1, elapsed.count());
  sqlite3_bind_int64(update.get(), 2, migration.version);
  step_done(db, update.get());
  return {};
}

}  // namespace

Outcome<> run_migrations(Connection& connection, const MigrationList& list) {
  sqlite3* db = connection.handle();
  try {
    std::vector<std::pair<const Migration*, Checksum>> resolved;
    for (const auto& migration : list)
      if (migration.kind == MigrationKind::up) resolved.emplace_back(&migration, migration_checksum(migration.sql));

    exec(db, create_ledger);
    if (const auto version = partially_applied(db))
      return Failure{"migration " + std::to_string(*version) + " is partially applied; fix and remove row from `" +
                     migration_ledger + "` table"};

    const auto ledger = applied(db);
    for (const auto& [version, checksum] : ledger) {
      const bool listed = std::any_of(resolved.begin(), resolved.end(),
                                      [&](const auto& entry) { return entry.first->version == version; });
      if (!listed)
        return Failure{"migration " + std::to_string(version) +
                       " was previously applied but is missing in the resolved migrations"};
    }

    for (const auto& [migration, checksum] : resolved) {
      if (const auto it = ledger.find(migration->version); it != ledger.end()) {
        if (it->second != checksum)
          return Failure{"migration " + std::to_string(migration->version) + " was previously applied but has been modified"};
        continue;
      }
      if (auto applied = apply(db, *migration, checksum); !applied) return applied;
    }
    return {};
  } catch (const LedgerFailure& failure) {
    return Failure{failure.text};
  }
}

}  // namespace quillane
