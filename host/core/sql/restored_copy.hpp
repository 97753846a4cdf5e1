// The rows of a backup, taken into a private database that this program's own
// migrations made. Of the file, only its rows go further: its triggers, its
// loosened or missing constraints, its text encoding and its header stay
// behind, and every row must pass the live tables' constraints to get in.
#pragma once

#include <sqlite3.h>

#include <cstddef>

#include "core/bridge/outcome.hpp"
#include "core/sql/migration.hpp"
#include "core/sql/schema_versions.hpp"

namespace quillane {

// Makes copy, an empty database, at version (counted from 0) of list, and
// writes into it backup's rows of tables (that version's shape), its ledger
// and its counters. Failures say what in the backup is wrong.
Outcome<> copy_rows(sqlite3* backup, sqlite3* copy, const MigrationList& list, std::size_t version,
                    const SchemaShape& tables);

// Whether the page can read every row of tables in db: each value of the
// storage class its column declares (an INTEGER column holds integers, a
// TEXT column texts, a REAL column numbers), every integer one that a page's
// number holds exactly, and each counter with room for new rows. Failures
// name the first column or counter that is not.
Outcome<> readable_by_the_page(sqlite3* db, const SchemaShape& tables);

}  // namespace quillane
