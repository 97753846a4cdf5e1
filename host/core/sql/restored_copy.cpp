/*
 * Builds a private copy of a backup and checks what the page can read. copy_rows first runs the
 * list's first version+1 "up" migrations on the empty copy. Then, in one transaction, it replaces
 * the copy's ledger rows with the backup's, copies each table's rows value by value, and brings
 * over the counters. Any failure rolls the transaction back. readable_by_the_page scans a database
 * for values of the wrong storage class, integers a page's number cannot hold exactly, and
 * counters with too little room left.
 */
#include "core/sql/restored_copy.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/sql/migration_runner.hpp"
#include "core/sql/statement.hpp"

namespace quillane {
namespace {

// The largest integer a page's number holds exactly (2^53 - 1).
constexpr long long largest_page_integer = 9007199254740991LL;
// A counter leaves room for at least this many new rows.
constexpr long long room_for_new_rows = 1LL << 32;

// Counts only "up" migrations and keeps version+1 of them: version 0 keeps the first and version 2
// the first three.
MigrationList first_versions(const MigrationList& list, std::size_t version) {
  MigrationList first;
  for (const auto& migration : list) {
    if (migration.kind != MigrationKind::up) continue;
    if (first.size() > version) break;
    first.push_back(migration);
  }
  return first;
}

// Prefixes a failure with the name of the table it happened in.
Failure in_table(const std::string& table, Failure why) { return {table + ": " + std::move(why.text)}; }

// Every row of table from one database into the same table of another, value by value.
Outcome<> copy_table(sqlite3* from, sqlite3* into, const TableShape& table) {
  // Both statements name the shape's columns in the shape's order, so value i read is bound as
  // parameter i+1; a backup table lacking one of these columns fails at prepare.
  const auto columns = column_names(table);
  auto read = Statement::prepare(from, "SELECT " + columns + " FROM main." + quoted_name(table.name));
  if (!read) return in_table(table.name, std::move(read).error());
  std::string places;
  // For three columns this gives "?1, ?2, ?3".
  for (std::size_t at = 1; at <= table.columns.size(); ++at) places += (at > 1 ? ", ?" : "?") + std::to_string(at);
  auto write = Statement::prepare(
      into, "INSERT INTO main." + quoted_name(table.name) + " (" + columns + ") VALUES (" + places + ")");
  if (!write) return in_table(table.name, std::move(write).error());
  const int count = static_cast<int>(table.columns.size());
  for (;;) {
    auto row = read->step();
    if (!row) return in_table(table.name, std::move(row).error());
    if (!*row) return {};
    for (int at = 0; at < count; ++at) write->bind(at + 1, read->value(at));
    if (auto written = write->run(); !written) return in_table(table.name, std::move(written).error());
    // Reset after each row so the insert can run again with the next row's bindings.
    write->reset();
  }
}

// step() answers whether a row came, which here is whether the table exists.
Outcome<bool> has_table(sqlite3* db, const char* name) {
  auto statement = Statement::prepare(db, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?1");
  if (!statement) return Failure{std::move(statement).failure()};
  statement->bind(1, std::string_view(name));
  return statement->step();
}

// The backup's counters of tables, each kept where it lies above the copy's
// own (which the rows already raised to their largest id).
Outcome<> copy_counters(sqlite3* from, sqlite3* into, const SchemaShape& tables) {
  // A backup without sqlite_sequence has no counters, so there is nothing to copy.
  auto counted = has_table(from, "sqlite_sequence");
  if (!counted) return Failure{std::move(counted).failure()};
  if (!*counted) return {};
  auto read = Statement::prepare(from, "SELECT name, seq FROM main.sqlite_sequence");
  if (!read) return in_table("sqlite_sequence", std::move(read).error());
  // add inserts the backup's counter only when the copy has no row for that table; raise then
  // keeps the larger of the two. With a copy at 40, a backup at 55 gives 55 and a backup at 30
  // leaves 40.
  auto add = Statement::prepare(into, "INSERT INTO main.sqlite_sequence (name, seq) SELECT ?1, ?2 "
                                      "WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE name = ?1)");
  if (!add) return Failure{std::move(add).failure()};
  auto raise = Statement::prepare(into, "UPDATE main.sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1");
  if (!raise) return Failure{std::move(raise).failure()};
  for (;;) {
    auto row = read->step();
    if (!row) return in_table("sqlite_sequence", std::move(row).error());
    if (!*row) return {};
    const std::string name = read->text(0);
    // Counters of tables outside the shape are skipped.
    if (std::none_of(tables.begin(), tables.end(), [&](const TableShape& table) { return table.name == name; }))
      continue;
    for (Statement* statement : {&*add, &*raise}) {
      statement->bind(1, std::string_view(name)).bind(2, read->value(1));
      if (auto done = statement->run(); !done) return in_table("sqlite_sequence", std::move(done).error());
      statement->reset();
    }
  }
}

// The ledger's columns come from the copy, which its own migrations made. Its rows are emptied and
// replaced by the backup's ledger rows. Counters come last because inserting rows has already
// raised the copy's own counters.
Outcome<> copy_everything(sqlite3* backup, sqlite3* copy, const SchemaShape& tables) {
  auto ledger = shape_of(copy, SchemaShape{TableShape{migration_ledger, {}}});
  if (!ledger) return Failure{std::move(ledger).failure()};
  if (auto emptied = execute_all(copy, "DELETE FROM main._quillane_migrations"); !emptied) return emptied;
  if (auto copied = copy_table(backup, copy, ledger->front()); !copied) return copied;
  for (const auto& table : tables)
    if (auto copied = copy_table(backup, copy, table); !copied) return copied;
  return copy_counters(backup, copy, tables);
}

// The column's declared type as the rule of which storage classes it holds.
std::string storage_rule(const std::string& column, std::string type) {
  // Upper-cased and matched whole, so "integer" matches INTEGER, while a type such as "INT" or
  // "VARCHAR" gets the rule "1", which accepts every value.
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::toupper(c); });
  if (type == "INTEGER") return "typeof(" + column + ") IN ('integer', 'null')";
  if (type == "REAL") return "typeof(" + column + ") IN ('integer', 'real', 'null')";
  if (type == "TEXT") return "typeof(" + column + ") IN ('text', 'null')";
  return "1";
}

// Binds bound as ?1 and answers whether the query yields any row.
Outcome<bool> any_row(sqlite3* db, const std::string& query, long long bound) {
  auto statement = Statement::prepare(db, query);
  if (!statement) return Failure{std::move(statement).failure()};
  statement->bind(1, static_cast<std::int64_t>(bound));
  return statement->step();
}

}  // namespace

// The migrations commit on their own before BEGIN; only the row copy is undone on failure. The
// ROLLBACK's result is not checked, and the first failure is the one answered.
Outcome<> copy_rows(sqlite3* backup, sqlite3* copy, const MigrationList& list, std::size_t version,
                    const SchemaShape& tables) {
  if (auto made = run_migrations(copy, first_versions(list, version)); !made) return made;
  if (auto begun = execute_all(copy, "BEGIN"); !begun) return begun;
  auto copied = copy_everything(backup, copy, tables);
  if (copied) copied = execute_all(copy, "COMMIT");
  if (!copied) sqlite3_exec(copy, "ROLLBACK", nullptr, nullptr, nullptr);
  return copied;
}

// Each column string is "name|type|notnull|default|pk", so "score|REAL|0|NULL|0" gives the name
// score and the type REAL.
Outcome<> readable_by_the_page(sqlite3* db, const SchemaShape& tables) {
  for (const auto& table : tables) {
    for (const auto& column : table.columns) {
      const auto name_end = column.find('|');
      const std::string name = column.substr(0, name_end);
      const std::string type = column.substr(name_end + 1, column.find('|', name_end + 1) - name_end - 1);
      const std::string quoted = quoted_name(name);
      // Finds a row breaking the column's storage rule or holding an integer outside -(2^53-1) to
      // 2^53-1. In an INTEGER column, a text value or 2^53 is enough to fail.
      std::string query = "SELECT 1 FROM main." + quoted_name(table.name) + " WHERE NOT (";
      query.append(storage_rule(quoted, type)).append(" AND (typeof(").append(quoted).append(") <> 'integer' OR ");
      query.append(quoted).append(" BETWEEN -?1 AND ?1)) LIMIT 1");
      auto broken = any_row(db, query, largest_page_integer);
      if (!broken) return Failure{std::move(broken).failure()};
      if (*broken) return Failure{"column " + table.name + "." + name + " holds a value the program cannot read"};
    }
  }
  auto counted = has_table(db, "sqlite_sequence");
  if (!counted) return Failure{std::move(counted).failure()};
  if (!*counted) return {};
  // A counter must be an integer from 0 to 2^53-1 minus 2^32, that is 9007194959773695, so at
  // least 2^32 new ids stay exact.
  auto full = any_row(db,
                      "SELECT 1 FROM main.sqlite_sequence WHERE typeof(seq) <> 'integer' OR seq NOT BETWEEN 0 AND ?1 "
                      "LIMIT 1",
                      largest_page_integer - room_for_new_rows);
  if (!full) return Failure{std::move(full).failure()};
  if (*full) return Failure{"a counter of new rows leaves no room for them"};
  return {};
}

}  // namespace quillane
