// Brings a database up to date with its migration list, keeping the ledger of
// applied migrations in the same file. Stops at the first refusal or failure
// and answers its text; migrations applied before it stay applied.
//
// A refusal is the file's ledger disagreeing with the list: a row that did not
// succeed, a version the list lacks, a changed checksum. No later run can
// change that while the file stays as it is. A failure is SQLite failing at
// the work (a full disk, a lock, an I/O error, a migration's own statement),
// which a later run may get past, and which leaves nothing of its own behind.
#pragma once

#include <optional>
#include <string>

#include "core/sql/connection.hpp"
#include "core/sql/migration.hpp"

namespace quillane {

// The ledger's table name. Files record their migrations under it: changing
// it would migrate every existing file from version 1 again.
inline constexpr char migration_ledger[] = "_quillane_migrations";

struct MigrationStop {
  enum class Kind { refused, failed };
  Kind kind;
  std::string text;
};

Outcome<void, MigrationStop> apply_migrations(sqlite3* db, const MigrationList& list);
// The same for a caller that answers the text alike, whatever stopped the run.
Outcome<> run_migrations(sqlite3* db, const MigrationList& list);

}  // namespace quillane
