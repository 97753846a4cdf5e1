// A backup of an open database into a file, and a restore from such a file
// into an open database, both written by SQLite itself: every connection to
// the database, in this process or another, goes on undisturbed, and sees the
// old data or the restored data, never a file replaced under it.
#pragma once

#include <sqlite3.h>

#include <filesystem>

#include "core/bridge/outcome.hpp"
#include "core/plugins/file_access_scope.hpp"
#include "core/sql/migration.hpp"
#include "core/sql/restore_bounds.hpp"

namespace quillane {

// Writes a compacted copy of db (VACUUM INTO) to a new file beside
// destination, flushes it, and renames it over destination in one step;
// db stays open and is only read. On failure nothing is left but
// destination as it was. The failure starts with
// sql_texts::backup_not_written_prefix or backup_not_read_prefix, or is
// "forbidden path: {shown}" when the folder picked was replaced since.
Outcome<> write_backup(sqlite3* db, const AdmittedFile& destination, const std::filesystem::path& shown);

// Reads source read-only, also from a medium that cannot be written (a file
// whose header asks for a log is then read as it lies), within bounds; takes
// it only when its tables are those of one of list's schema versions, its
// rows fit those tables' constraints, the list's migrations apply to them and
// the page can read every value; and then replaces every row of those tables
// in db with the migrated copy's, in one write transaction. None of the
// file's own SQL (triggers, views, constraints) runs. A file refused as no
// backup fails with a text that starts with sql_texts::not_a_backup_prefix;
// db is then untouched.
Outcome<> restore_backup(sqlite3* db, const AdmittedFile& source, const MigrationList& list,
                         const RestoreBounds& bounds);

}  // namespace quillane
