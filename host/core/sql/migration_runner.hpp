// Brings a database up to date with its migration list, keeping the ledger of
// applied migrations in the same file. Stops at the first refusal or failure
// and answers its text; migrations applied before it stay applied.
#pragma once

#include <optional>
#include <string>

#include "core/sql/connection.hpp"
#include "core/sql/migration.hpp"

namespace quillane {

// The ledger's table name. Files record their migrations under it: changing
// it would migrate every existing file from version 1 again.
inline constexpr char migration_ledger[] = "_quillane_migrations";

Outcome<> run_migrations(sqlite3* db, const MigrationList& list);
inline Outcome<> run_migrations(Connection& connection, const MigrationList& list) {
  return run_migrations(connection.handle(), list);
}

}  // namespace quillane
