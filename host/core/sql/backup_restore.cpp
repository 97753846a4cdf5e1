#include "core/sql/backup_restore.hpp"

#include <algorithm>

#include "core/sql/migration_runner.hpp"
#include "core/sql/schema_versions.hpp"
#include "core/sql/sql_texts.hpp"
#include "core/sql/statement.hpp"
#include "core/sql/transaction.hpp"

namespace quillane {
namespace {

constexpr char restored_schema[] = "quillane_restored";

struct OwnedDatabase {
  sqlite3* db = nullptr;
  OwnedDatabase() = default;
  OwnedDatabase(const OwnedDatabase&) = delete;
  OwnedDatabase& operator=(const OwnedDatabase&) = delete;
  ~OwnedDatabase() { sqlite3_close(db); }
};

Failure not_a_backup(std::string reason) { return {sql_texts::not_a_backup_prefix + std::move(reason)}; }

// Copies every page of one database into another through SQLite's backup.
Outcome<> copy_database(sqlite3* from, sqlite3* into, const char* into_schema) {
  sqlite3_backup* backup = sqlite3_backup_init(into, into_schema, from, "main");
  if (!backup) return Failure{sql_texts::database_error(into)};
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE)
    return Failure{sql_texts::database_error(stepped, finished != SQLITE_OK ? sqlite3_errmsg(into) : sqlite3_errstr(stepped))};
  if (finished != SQLITE_OK) return Failure{sql_texts::database_error(into)};
  return {};
}

// The first row's first column of a query, as text.
Outcome<std::string> first_text(sqlite3* db, const char* query) {
  auto statement = Statement::prepare(db, query);
  if (!statement) return Failure{std::move(statement).failure()};
  auto row = statement->step();
  if (!row) return Failure{std::move(row).failure()};
  return *row ? statement->text(0) : std::string();
}

// The backup, read into a database of its own in memory and checked there.
Outcome<> read_backup(const std::filesystem::path& source, sqlite3* copy) {
  OwnedDatabase file;
  if (sqlite3_open_v2(source.c_str(), &file.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return not_a_backup(sql_texts::database_error(file.db));
  if (auto copied = copy_database(file.db, copy, "main"); !copied) return not_a_backup(std::move(copied).failure());
  auto check = first_text(copy, "PRAGMA quick_check");
  if (!check) return not_a_backup(std::move(check).failure());
  if (*check != "ok") return not_a_backup("the file is damaged: " + *check);
  return {};
}

std::string quoted(const std::string& name) {
  std::string text = "\"";
  for (const char c : name) text.append(c == '"' ? "\"\"" : std::string(1, c));
  return text + "\"";
}

std::string column_list(const TableShape& table) {
  std::string list;
  for (const auto& column : table.columns) {
    if (!list.empty()) list += ", ";
    list += quoted(column.substr(0, column.find('|')));
  }
  return list;
}

Outcome<> run(sqlite3* db, const std::string& sql) { return execute_all(db, sql.c_str()); }

// Every row of the tables in db replaced by the restored schema's, in one
// write transaction, the AUTOINCREMENT counters included.
Outcome<> replace_rows(sqlite3* db, const SchemaShape& tables) {
  auto transaction = Transaction::begin(db, Transaction::Lock::immediate);
  if (!transaction) return Failure{std::move(transaction).failure()};
  if (auto deferred = run(db, "PRAGMA defer_foreign_keys = ON"); !deferred) return deferred;
  std::string names;
  for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
    if (auto emptied = run(db, "DELETE FROM main." + quoted(it->name)); !emptied) return emptied;
    names += (names.empty() ? "" : ", ") + ("'" + it->name + "'");
  }
  const std::string from = std::string(restored_schema) + ".";
  for (const auto& table : tables) {
    const auto columns = column_list(table);
    if (auto copied = run(db, "INSERT INTO main." + quoted(table.name) + " (" + columns + ") SELECT " + columns +
                                  " FROM " + from + quoted(table.name));
        !copied)
      return copied;
  }
  auto counters = first_text(db, "SELECT COUNT(*) FROM main.sqlite_master WHERE name = 'sqlite_sequence'");
  if (!counters) return Failure{std::move(counters).failure()};
  if (*counters == "1") {
    const std::string only = " WHERE name IN (" + names + ")";
    if (auto cleared = run(db, "DELETE FROM main.sqlite_sequence" + only); !cleared) return cleared;
    if (auto set = run(db, "INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM " + from +
                               "sqlite_sequence" + only);
        !set)
      return set;
  }
  return transaction->commit();
}

// The restored copy attached to db for the length of one write.
Outcome<> write_into(sqlite3* db, sqlite3* copy, const SchemaShape& tables) {
  if (auto attached = run(db, std::string("ATTACH DATABASE ':memory:' AS ") + restored_schema); !attached)
    return attached;
  auto written = copy_database(copy, db, restored_schema);
  if (written) written = replace_rows(db, tables);
  sqlite3_exec(db, (std::string("DETACH DATABASE ") + restored_schema).c_str(), nullptr, nullptr, nullptr);
  return written;
}

}  // namespace

Outcome<> restore_backup(sqlite3* db, const std::filesystem::path& source, const MigrationList& list) {
  if (sqlite3_get_autocommit(db) == 0) return Failure{"a transaction is open on the database; the restore waits for none"};
  auto versions = schema_versions(list);
  if (!versions) return Failure{std::move(versions).failure()};
  if (versions->empty()) return Failure{"the database has no schema to check a backup against"};

  OwnedDatabase copy;
  if (sqlite3_open_v2(":memory:", &copy.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return Failure{sql_texts::database_error(copy.db)};
  sqlite3_extended_result_codes(copy.db, 1);
  if (auto read = read_backup(source, copy.db); !read) return read;

  // Its tables must be those of a version this program has written.
  bool known = false;
  for (const auto& version : *versions) {
    auto shape = shape_of(copy.db, version);
    if (!shape) return not_a_backup(std::move(shape).failure());
    known = known || *shape == version;
  }
  if (!known) return not_a_backup("its tables are not those of any schema version of this program");
  // An older backup is brought up to the current schema before anything uses it.
  if (auto migrated = run_migrations(copy.db, list); !migrated) return not_a_backup(std::move(migrated).failure());
  const SchemaShape& current = versions->back();
  auto shape = shape_of(copy.db, current);
  if (!shape) return not_a_backup(std::move(shape).failure());
  if (*shape != current) return not_a_backup("its migrated tables are not those of the current schema");
  auto broken = first_text(copy.db, "SELECT COUNT(*) FROM pragma_foreign_key_check");
  if (!broken) return not_a_backup(std::move(broken).failure());
  if (*broken != "0") return not_a_backup("rows refer to rows that are not there");

  if (auto written = write_into(db, copy.db, current); !written) return written;
  // The restored data goes into the database file itself, not only into its log.
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return {};
}

}  // namespace quillane
