#include "core/sql/connection.hpp"

#include <cctype>
#include <limits>
#include <random>

#include "core/bridge/utf8.hpp"
#include "core/sql/json_rows.hpp"
#include "core/sql/sql_texts.hpp"
#include "core/sql/sql_values.hpp"

namespace quillane {
namespace {

constexpr char schema_probe[] = "SELECT COUNT(*) FROM sqlite_master";

Failure open_failure(sqlite3* db, int rc) {
  Failure failure{db ? sql_texts::database_error(db) : sql_texts::database_error(rc, sqlite3_errstr(rc))};
  sqlite3_close(db);
  return failure;
}

Failure database_failure(sqlite3* db) { return {sql_texts::database_error(db)}; }

// Opens file, creating it when flags allow, and switches it to write-ahead log.
Outcome<> open_in_wal_mode(const std::filesystem::path& file, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) return open_failure(db, rc);
  sqlite3_extended_result_codes(db, 1);
  if (sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
    return open_failure(db, SQLITE_ERROR);
  sqlite3_close(db);
  return {};
}

bool only_space_left(const char* tail, const char* end) {
  for (; tail < end; ++tail)
    if (!std::isspace(static_cast<unsigned char>(*tail))) return false;
  return true;
}

// Resets a statement after its run, so a cached one is ready for the next.
struct StatementRun {
  sqlite3_stmt* statement;
  bool cached;
  ~StatementRun() {
    if (cached) {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    } else {
      sqlite3_finalize(statement);
    }
  }
};

// Steps through the statement's rows.
template <typename OnRow>
Outcome<> step_all(sqlite3* db, sqlite3_stmt* statement, OnRow&& on_row) {
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) return database_failure(db);
    on_row(statement);
  }
}

}  // namespace

Outcome<std::unique_ptr<Connection>> Connection::open(const ConnectionOptions& options) {
  sqlite3* db = nullptr;
  const int flags = (options.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
                    SQLITE_OPEN_PRIVATECACHE;
  const int rc = sqlite3_open_v2(options.file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) return open_failure(db, rc);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busy_timeout_ms);
  // Sorting a long list (every saved chart, newest first) stays in memory
  // instead of spilling to temporary files.
  if (sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, schema_probe, nullptr, nullptr, nullptr) != SQLITE_OK)
    return open_failure(db, SQLITE_ERROR);
  return std::unique_ptr<Connection>(new Connection(db));
}

Outcome<> Connection::create_file(const std::filesystem::path& file) {
  // Switched in place: nothing else can have made a database of it yet, and
  // a second process doing the same at once finds the mode set or the file
  // locked, which fails this load and not the next.
  std::error_code error;
  if (std::filesystem::is_regular_file(file, error) && std::filesystem::file_size(file, error) == 0 && !error)
    return open_in_wal_mode(file, SQLITE_OPEN_READWRITE);

  // Made beside its place and linked in once complete, so that another
  // process starting on the same new file at this moment finds either no file
  // or a whole one in write-ahead-log mode: switching the journal mode under
  // another connection fails at once, without the busy wait.
  auto draft = file;
  draft += ".new-" + std::to_string(std::random_device()());
  if (auto made = open_in_wal_mode(draft, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); !made) {
    std::filesystem::remove(draft, error);
    return made;
  }
  std::filesystem::create_hard_link(draft, file, error);
  // A file system without hard links takes the draft by name, unless the file came meanwhile.
  if (error && error != std::errc::file_exists && !std::filesystem::exists(file))
    std::filesystem::rename(draft, file, error);
  std::filesystem::remove(draft, error);
  if (!std::filesystem::exists(file, error))
    return Failure{sql_texts::database_error(SQLITE_CANTOPEN, sqlite3_errstr(SQLITE_CANTOPEN))};
  return {};
}

Connection::~Connection() {
  cache_.clear();
  sqlite3_finalize(probe_);
  // Rolls back a transaction still open; the last connection to a WAL file
  // writes the log back into it.
  sqlite3_close(db_);
}

template <typename OnStatement>
Outcome<> Connection::run(std::string_view query, const Json& values, OnStatement&& on_statement) {
  // The common case: one statement, prepared once and kept.
  if (sqlite3_stmt* cached = cache_.find(query)) {
    StatementRun current{cached, true};
    if (bind_values(cached, values) != SQLITE_OK) return database_failure(db_);
    return on_statement(cached);
  }
  if (query.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return Failure{sql_texts::database_error(SQLITE_TOOBIG, sqlite3_errstr(SQLITE_TOOBIG))};
  const char* tail = query.data();
  const char* const end = query.data() + query.size();
  bool first = true;
  while (tail < end) {
    sqlite3_stmt* statement = nullptr;
    const char* next = nullptr;
    // Later statements are prepared only once the earlier ones ran: they may
    // name what those create.
    const int rc = sqlite3_prepare_v3(db_, tail, static_cast<int>(end - tail), first ? SQLITE_PREPARE_PERSISTENT : 0,
                                      &statement, &next);
    if (rc != SQLITE_OK) return database_failure(db_);
    const bool cache_it = first && statement && only_space_left(next, end);
    first = false;
    tail = next;
    if (!statement) continue;  // only space or a comment
    if (cache_it) cache_.insert(std::string(query), statement);
    StatementRun current{statement, cache_it};
    if (bind_values(statement, values) != SQLITE_OK) return database_failure(db_);
    if (auto done = on_statement(statement); !done) return done;
  }
  return {};
}

CommandResponse Connection::execute(std::string_view query, const Json& values) {
  std::uint64_t rows_affected = 0;
  auto done = run(query, values, [&](sqlite3_stmt* statement) {
    const auto before = sqlite3_total_changes64(db_);
    auto stepped = step_all(db_, statement, [](sqlite3_stmt*) {});
    // sqlite3_changes keeps the count of the last change for statements that
    // change nothing (a SELECT, a PRAGMA, DDL), so count only real changes.
    if (stepped && sqlite3_total_changes64(db_) != before)
      rows_affected += static_cast<std::uint64_t>(sqlite3_changes64(db_));
    return stepped;
  });
  if (!done) return CommandResponse::fail(std::move(done).failure());
  return CommandResponse::ok(Json::array({rows_affected, static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_))}));
}

CommandResponse Connection::select(std::string_view query, const Json& values, LeadingText leading) {
  // Written as text as the rows come, never as a JSON tree, into the buffer
  // the last select wrote.
  JsonRows rows(answer_text_, std::move(leading));
  auto done = run(query, values, [&](sqlite3_stmt* statement) {
    rows.columns(statement);
    return step_all(db_, statement, [&](sqlite3_stmt* row) { rows.row(row); });
  });
  if (!done) return CommandResponse::fail(std::move(done).failure());
  return CommandResponse::ok_text(rows.finish());
}

bool Connection::test() {
  if (!probe_ && sqlite3_prepare_v3(db_, schema_probe, -1, SQLITE_PREPARE_PERSISTENT, &probe_, nullptr) != SQLITE_OK)
    return false;
  StatementRun current{probe_, true};
  return sqlite3_step(probe_) == SQLITE_ROW;
}

}  // namespace quillane
