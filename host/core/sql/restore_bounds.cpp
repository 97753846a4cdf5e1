/*
 * Lays one restore's deadline, stop flag and size caps on each SQLite connection it opens, through
 * a progress handler, length limits and connection settings.
 */
#include "core/sql/restore_bounds.hpp"

#include <string>

namespace quillane {
namespace {

// Virtual machine steps between two looks at the clock: a fraction of a
// millisecond of work.
constexpr int steps_between_looks = 1000;

}  // namespace

RestoreLimiter::RestoreLimiter(const RestoreBounds& bounds)
    : deadline_(std::chrono::steady_clock::now() + bounds.time), stop_(bounds.stop) {}

// SQLite calls this every 1000 virtual machine steps; a nonzero answer interrupts the running
// statement.
int RestoreLimiter::on_progress(void* limiter) {
  const auto* self = static_cast<const RestoreLimiter*>(limiter);
  return self->stopped() || self->out_of_time() ? 1 : 0;
}

void RestoreLimiter::bound(sqlite3* db) {
  sqlite3_progress_handler(db, steps_between_looks, &RestoreLimiter::on_progress, this);
  // Both single values and statement texts are capped at 32 MiB.
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, longest_value);
  sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, longest_value);
}

void RestoreLimiter::bound_reading(sqlite3* db) {
  bound(db);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

void RestoreLimiter::bound_copy(sqlite3* db) {
  bound(db);
  // 1 GiB at 4096-byte pages gives a cap of 262144 pages.
  const long long pages = largest_copy / 4096;
  sqlite3_exec(db, ("PRAGMA page_size = 4096; PRAGMA max_page_count = " + std::to_string(pages)).c_str(), nullptr,
               nullptr, nullptr);
}

}  // namespace quillane
