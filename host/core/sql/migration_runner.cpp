/*
 * Brings a database up to date with its list inside one immediate write transaction.
 * apply_migrations keeps only the "up" migrations and pairs each with the checksum of its SQL.
 * migrate creates the ledger table if needed, refuses on any row whose success is false, refuses
 * on a ledger version the list lacks, and refuses on a changed checksum. It applies each listed
 * migration the ledger lacks, through apply, under a savepoint of its own. The outer transaction
 * is committed whether migrate succeeded or stopped, so migrations applied before a stop are kept.
 * run_migrations drops the refused/failed distinction and answers only the text.
 */
#include "core/sql/migration_runner.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "core/sql/checksum.hpp"
#include "core/sql/statement.hpp"
#include "core/sql/transaction.hpp"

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
// The lowest version whose ledger row did not succeed; any such row makes migrate refuse the whole
// run.
constexpr char first_failed_version[] =
    "SELECT version FROM _quillane_migrations WHERE success = false ORDER BY version LIMIT 1";
// Read into a map keyed by version; version is the primary key, so no version appears twice.
constexpr char applied_versions[] = "SELECT version, checksum FROM _quillane_migrations ORDER BY version";
constexpr char record_migration[] =
    "INSERT INTO _quillane_migrations (version, description, success, checksum, execution_time) "
    "VALUES (?1, ?2, TRUE, ?3, -1)";
constexpr char record_duration[] = "UPDATE _quillane_migrations SET execution_time = ?1 WHERE version = ?2";

using Checksum = std::vector<std::uint8_t>;
using Resolved = std::vector<std::pair<const Migration*, Checksum>>;

// A failure of the runner's own bookkeeping.
Failure ledger_failure(std::string text) { return {"while executing migrations: " + std::move(text)}; }

// Takes the failure text out of a failed outcome and gives it the bookkeeping prefix.
template <class T>
Failure ledger_failure(Outcome<T>&& outcome) {
  return ledger_failure(std::move(outcome).failure());
}

// Answers nullopt when the query yields no row, else the lowest failed version; step() answers
// whether a row came.
Outcome<std::optional<std::int64_t>> partially_applied(sqlite3* db) {
  auto statement = Statement::prepare(db, first_failed_version);
  if (!statement) return ledger_failure(std::move(statement));
  auto row = statement->step();
  if (!row) return ledger_failure(std::move(row));
  return *row ? std::optional(statement->integer(0)) : std::nullopt;
}

// Maps each recorded version to its stored checksum blob, stepping until step() reports no further
// row.
Outcome<std::map<std::int64_t, Checksum>> applied(sqlite3* db) {
  std::map<std::int64_t, Checksum> rows;
  auto statement = Statement::prepare(db, applied_versions);
  if (!statement) return ledger_failure(std::move(statement));
  for (;;) {
    auto row = statement->step();
    if (!row) return ledger_failure(std::move(row));
    if (!*row) return rows;
    rows[statement->integer(0)] = statement->blob(1);
  }
}

// Applies one migration under a savepoint of its own, so a failed text leaves
// neither its schema changes nor its ledger row. Fails with the text of the
// migration's own statements.
Outcome<> apply(sqlite3* db, const Migration& migration, const Checksum& checksum) {
  // The savepoint sits inside the outer transaction that apply_migrations opened, so commit() only
  // releases it into that transaction.
  auto savepoint = Transaction::savepoint(db, "quillane_migration");
  if (!savepoint) return ledger_failure(std::move(savepoint));
  // Timing covers the migration's SQL, the ledger insert and the release of the savepoint.
  const auto started = std::chrono::steady_clock::now();
  // A migration's own statement fails with the version in its text and without the bookkeeping
  // prefix, so the text names the migration that broke.
  if (auto ran = execute_all(db, migration.sql.c_str()); !ran)
    return Failure{"while executing migration " + std::to_string(migration.version) + ": " + std::move(ran).failure()};
  auto insert = Statement::prepare(db, record_migration);
  if (!insert) return ledger_failure(std::move(insert));
  // success is written as TRUE and execution_time as -1 by the statement itself; record_duration
  // overwrites the -1 once the savepoint is released.
  insert->bind(1, migration.version).bind(2, migration.description).bind(3, checksum);
  if (auto inserted = insert->run(); !inserted) return ledger_failure(std::move(inserted));
  if (auto released = savepoint->commit(); !released) return ledger_failure(std::move(released));

  // The duration is stored in nanoseconds by an update outside the savepoint, which is still
  // inside the outer transaction.
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
  auto update = Statement::prepare(db, record_duration);
  if (!update) return ledger_failure(std::move(update));
  update->bind(1, static_cast<std::int64_t>(elapsed.count())).bind(2, migration.version);
  if (auto updated = update->run(); !updated) return ledger_failure(std::move(updated));
  return {};
}

// A refusal is a disagreement between ledger and list; failed wraps SQLite's own errors.
MigrationStop refused(std::string text) { return {MigrationStop::Kind::refused, std::move(text)}; }
MigrationStop failed(Failure failure) { return {MigrationStop::Kind::failed, std::move(failure.text)}; }

template <class T>
MigrationStop failed(Outcome<T>&& outcome) {
  return failed(Failure{std::move(outcome).failure()});
}

// The checks and writes, inside the one transaction. Answers how many
// migrations it applied.
Outcome<int, MigrationStop> migrate(sqlite3* db, const Resolved& resolved) {
  // Failing to create the ledger counts as a failure, not a refusal.
  if (auto created = execute_all(db, create_ledger); !created) return failed(ledger_failure(std::move(created)));
  auto partial = partially_applied(db);
  if (!partial) return failed(std::move(partial));
  if (*partial)
    return refused("migration " + std::to_string(**partial) + " is partially applied; fix and remove row from `" +
                   migration_ledger + "` table");

  auto ledger = applied(db);
  if (!ledger) return failed(std::move(ledger));
  // Each ledger version must be in the list: with ledger {1, 2, 3} and a list of 1 and 2, version
  // 3 is refused before anything is applied.
  for (const auto& [version, checksum] : *ledger) {
    const bool listed = std::any_of(resolved.begin(), resolved.end(),
                                    [version = version](const auto& entry) { return entry.first->version == version; });
    if (!listed)
      return refused("migration " + std::to_string(version) +
                     " was previously applied but is missing in the resolved migrations");
  }

  int applied_now = 0;
  // Walks the list in its own order. With list 1, 2, 3 and ledger {1, 3}, version 1 and 3 are
  // checked against their checksums and skipped, and only 2 is applied.
  for (const auto& [migration, checksum] : resolved) {
    if (const auto it = ledger->find(migration->version); it != ledger->end()) {
      if (it->second != checksum)
        return refused("migration " + std::to_string(migration->version) +
                       " was previously applied but has been modified");
      continue;
    }
    if (auto done = apply(db, *migration, checksum); !done) return failed(std::move(done));
    ++applied_now;
  }
  return applied_now;
}

}  // namespace

// Checksums are taken from the exact sql bytes of each "up" migration; "down" migrations never
// reach the runner.
Outcome<void, MigrationStop> apply_migrations(sqlite3* db, const MigrationList& list) {
  Resolved resolved;
  for (const auto& migration : list)
    if (migration.kind == MigrationKind::up) resolved.emplace_back(&migration, migration_checksum(migration.sql));

  // One write transaction, taken before the ledger is read: a second process
  // starting on the same new file waits here, then finds every migration applied.
  auto transaction = Transaction::begin(db, Transaction::Lock::immediate);
  if (!transaction) return failed(ledger_failure(std::move(transaction)));
  // The transaction is committed before migrate's result is looked at.
  auto migrated = migrate(db, resolved);
  // Migrations applied before a refusal or a failure stay applied.
  auto committed = transaction->commit();
  // A stop in migrate is answered ahead of a failed commit.
  if (!migrated) return std::move(migrated).error();
  if (!committed) return failed(ledger_failure(std::move(committed)));
  // The new schema goes into the database file itself at once, not only into
  // its log: a copy of the file alone then holds it, whatever ends the process.
  if (*migrated > 0) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return {};
}

Outcome<> run_migrations(sqlite3* db, const MigrationList& list) {
  // The stop's kind is dropped; only its text goes on.
  if (auto applied = apply_migrations(db, list); !applied) return Failure{std::move(applied).error().text};
  return {};
}

}  // namespace quillane
