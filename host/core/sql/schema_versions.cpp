#include "core/sql/schema_versions.hpp"

#include "core/sql/migration_runner.hpp"
#include "core/sql/sql_texts.hpp"
#include "core/sql/statement.hpp"

namespace quillane {
namespace {

// The underscore is escaped because LIKE treats "_" as a wildcard. SQLite's own tables and the
// ledger are left out.
constexpr char table_names[] =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
    "AND name <> ?1 ORDER BY rowid";
// A missing default comes back as the text NULL, so every field is text. notnull is quoted as an
// identifier.
constexpr char table_columns[] =
    "SELECT name, type, \"notnull\", ifnull(dflt_value, 'NULL'), pk FROM pragma_table_info(?1) ORDER BY cid";

Outcome<std::vector<std::string>> columns_of(sqlite3* db, const std::string& table) {
  auto statement = Statement::prepare(db, table_columns);
  if (!statement) return Failure{std::move(statement).failure()};
  statement->bind(1, table);
  std::vector<std::string> columns;
  for (;;) {
    auto row = statement->step();
    if (!row) return Failure{std::move(row).failure()};
    if (!*row) return columns;
    std::string column;
    // Joins the five fields, giving for example "id|INTEGER|0|NULL|1".
    for (int at = 0; at < 5; ++at) column.append(at ? "|" : "").append(statement->text(at));
    columns.push_back(std::move(column));
  }
}

Outcome<SchemaShape> tables_of(sqlite3* db) {
  auto statement = Statement::prepare(db, table_names);
  if (!statement) return Failure{std::move(statement).failure()};
  statement->bind(1, std::string_view(migration_ledger));
  SchemaShape tables;
  for (;;) {
    auto row = statement->step();
    if (!row) return Failure{std::move(row).failure()};
    if (!*row) break;
    tables.push_back({statement->text(0), {}});
  }
  return shape_of(db, tables);
}

// Closes the scratch handle on every return, including after a failed open; sqlite3_close on a
// null handle does nothing.
struct MemoryDatabase {
  sqlite3* db = nullptr;
  ~MemoryDatabase() { sqlite3_close(db); }
};

}  // namespace

// Doubles each embedded quote: a"b becomes "a""b".
std::string quoted_name(const std::string& name) {
  std::string text = "\"";
  for (const char c : name) text.append(c == '"' ? "\"\"" : std::string(1, c));
  return text + "\"";
}

std::string column_names(const TableShape& table) {
  std::string list;
  for (const auto& column : table.columns) {
    if (!list.empty()) list += ", ";
    // The name is the part of the column string before its first "|".
    list += quoted_name(column.substr(0, column.find('|')));
  }
  return list;
}

Outcome<SchemaShape> shape_of(sqlite3* db, const SchemaShape& tables) {
  SchemaShape shape;
  for (const auto& table : tables) {
    auto columns = columns_of(db, table.name);
    if (!columns) return Failure{std::move(columns).failure()};
    shape.push_back({table.name, std::move(*columns)});
  }
  return shape;
}

Outcome<std::vector<SchemaShape>> schema_versions(const MigrationList& list) {
  MemoryDatabase scratch;
  if (sqlite3_open_v2(":memory:", &scratch.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return Failure{sql_texts::database_error(scratch.db)};
  std::vector<SchemaShape> versions;
  // "down" migrations are skipped, so the shapes line up one to one with the "up" migrations, in
  // list order.
  for (const auto& migration : list) {
    if (migration.kind != MigrationKind::up) continue;
    if (auto applied = execute_all(scratch.db, migration.sql.c_str()); !applied)
      return Failure{"while executing migration " + std::to_string(migration.version) + ": " +
                     std::move(applied).failure()};
    auto shape = tables_of(scratch.db);
    if (!shape) return Failure{std::move(shape).failure()};
    versions.push_back(std::move(*shape));
  }
  return versions;
}

}  // namespace quillane
