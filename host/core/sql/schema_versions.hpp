// The tables that each version of a migration list leaves, worked out by
// applying the list's migrations to an empty database: what a file written by
// this program holds at each of its schema versions.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/bridge/outcome.hpp"
#include "core/sql/migration.hpp"

namespace quillane {

struct TableShape {
  std::string name;
  // Each column as pragma table_info describes it: name, type, not null, default, key.
  std::vector<std::string> columns;
  bool operator==(const TableShape&) const = default;
};

// A schema's tables in the order the migrations created them; the ledger
// and SQLite's own tables are not among them.
using SchemaShape = std::vector<TableShape>;

// A table's or column's name as an SQL identifier.
std::string quoted_name(const std::string& name);
// The table's column names, quoted and joined by ", ".
std::string column_names(const TableShape& table);

// One shape per "up" migration: the first after migration 1, the last after all.
Outcome<std::vector<SchemaShape>> schema_versions(const MigrationList& list);

// The shapes of the named tables in db's main schema, in that order; a table
// that is missing has no columns.
Outcome<SchemaShape> shape_of(sqlite3* db, const SchemaShape& tables);

}  // namespace quillane
