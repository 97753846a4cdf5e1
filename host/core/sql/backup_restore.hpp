// A restore from a backup file into an open database, written by SQLite
// itself: every connection to the file, in this process or another, sees the
// old data or the restored data, never a file replaced under it.
#pragma once

#include <sqlite3.h>

#include <filesystem>

#include "core/bridge/outcome.hpp"
#include "core/sql/migration.hpp"

namespace quillane {

// Reads source read-only into memory; takes it only when its tables are those
// of one of list's schema versions and the list's migrations apply to it; and
// then replaces every row of those tables in db with the migrated copy's, in
// one write transaction. A file refused as no backup fails with a text that
// starts with sql_texts::not_a_backup_prefix; db is then untouched.
Outcome<> restore_backup(sqlite3* db, const std::filesystem::path& source, const MigrationList& list);

}  // namespace quillane
