#include "core/sql/backup_restore.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

#include "core/bridge/system_error_text.hpp"
#include "core/plugins/file_descriptor.hpp"
#include "core/plugins/whole_file.hpp"
#include "core/sql/migration_runner.hpp"
#include "core/sql/restored_copy.hpp"
#include "core/sql/schema_versions.hpp"
#include "core/sql/sql_texts.hpp"
#include "core/sql/statement.hpp"
#include "core/sql/transaction.hpp"

namespace quillane {
namespace {

constexpr char restored_schema[] = "quillane_restored";

struct OwnedDatabase {
  sqlite3* db = nullptr;
  OwnedDatabase() = default;
  OwnedDatabase(const OwnedDatabase&) = delete;
  OwnedDatabase& operator=(const OwnedDatabase&) = delete;
  ~OwnedDatabase() { sqlite3_close(db); }
};

Failure not_a_backup(const std::string& reason) { return {sql_texts::not_a_backup_prefix + reason}; }

// Copies every page of one database into another through SQLite's backup.
Outcome<> copy_database(sqlite3* from, sqlite3* into, const char* into_schema) {
  sqlite3_backup* backup = sqlite3_backup_init(into, into_schema, from, "main");
  if (!backup) return Failure{sql_texts::database_error(into)};
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE)
    return Failure{sql_texts::database_error(stepped, finished != SQLITE_OK ? sqlite3_errmsg(into) : sqlite3_errstr(stepped))};
  if (finished != SQLITE_OK) return Failure{sql_texts::database_error(into)};
  return {};
}

// The first row's first column of a query, as text.
Outcome<std::string> first_text(sqlite3* db, const char* query) {
  auto statement = Statement::prepare(db, query);
  if (!statement) return Failure{std::move(statement).failure()};
  auto row = statement->step();
  if (!row) return Failure{std::move(row).failure()};
  return *row ? statement->text(0) : std::string();
}

// Whether the file that a pick admitted is still a regular file in the
// folder picked: a link, a folder or a device put there since is not read.
Outcome<std::filesystem::path> picked_file(const AdmittedFile& source) {
  auto folder = open_admitted_folder(source);
  if (!folder) {
    if (folder.error().replaced) return Failure{sql_texts::forbidden_path_prefix + (source.folder / source.name).string()};
    return not_a_backup(system_error_text(folder.error().error));
  }
  struct stat info {};
  if (::fstatat(folder->get(), source.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return not_a_backup(system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return not_a_backup("not a regular file");
  return source.folder / source.name;
}

// A file: URI for SQLite, every byte but the unreserved ones and "/" escaped.
std::string file_uri(const std::filesystem::path& path, const char* query) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?" + query;
}

bool needs_a_writable_medium(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY;
}

// Opens the backup read-only, bounded by limiter. A file whose header asks
// for a write-ahead log needs a writable folder to read even its first page
// (SQLite makes the log's index beside it); on a medium that cannot be
// written it is opened as a file that nothing changes, which reads what the
// file itself holds. A file beside a rollback journal of an unfinished write
// is refused: read as it lies it holds half of that write, and rolling it back
// would write to the teacher's file.
Outcome<> open_backup(const std::filesystem::path& file, OwnedDatabase& opened, RestoreLimiter& limiter) {
  if (sqlite3_open_v2(file.c_str(), &opened.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return not_a_backup(sql_texts::database_error(opened.db));
  sqlite3_extended_result_codes(opened.db, 1);
  limiter.bound_reading(opened.db);
  const int probed = sqlite3_exec(opened.db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (probed == SQLITE_OK) return {};
  if (probed == SQLITE_READONLY_ROLLBACK) return not_a_backup("an unfinished write lies beside it in its journal");
  if (!needs_a_writable_medium(probed)) return not_a_backup(sql_texts::database_error(opened.db));
  sqlite3_close(std::exchange(opened.db, nullptr));
  if (sqlite3_open_v2(file_uri(file, "immutable=1").c_str(), &opened.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr) != SQLITE_OK)
    return not_a_backup(sql_texts::database_error(opened.db));
  sqlite3_extended_result_codes(opened.db, 1);
  limiter.bound_reading(opened.db);
  return {};
}

// The backup's rows, checked, in copy: a private database of this program's
// current schema. Every failure here lies in the backup.
Outcome<> read_backup(sqlite3* file, sqlite3* copy, const MigrationList& list,
                      const std::vector<SchemaShape>& versions) {
  // One read transaction: the rows all come from one state of the file.
  if (auto begun = execute_all(file, "BEGIN"); !begun) return begun;
  auto check = first_text(file, "PRAGMA quick_check");
  if (!check) return Failure{std::move(check).failure()};
  if (*check != "ok") return Failure{"the file is damaged: " + *check};

  // Its tables must be those of a version this program has written.
  std::optional<std::size_t> version;
  for (std::size_t at = 0; at < versions.size(); ++at) {
    auto shape = shape_of(file, versions[at]);
    if (!shape) return Failure{std::move(shape).failure()};
    if (*shape == versions[at]) version = at;
  }
  if (!version) return Failure{"its tables are not those of any schema version of this program"};
  if (auto copied = copy_rows(file, copy, list, *version, versions[*version]); !copied)
    return Failure{"its rows do not fit the tables: " + std::move(copied).failure()};
  // An older backup is brought up to the current schema before anything uses it.
  if (auto migrated = run_migrations(copy, list); !migrated) return migrated;
  const SchemaShape& current = versions.back();
  auto shape = shape_of(copy, current);
  if (!shape) return Failure{std::move(shape).failure()};
  if (*shape != current) return Failure{"its migrated tables are not those of the current schema"};
  auto broken = first_text(copy, "SELECT COUNT(*) FROM pragma_foreign_key_check");
  if (!broken) return Failure{std::move(broken).failure()};
  if (*broken != "0") return Failure{"rows refer to rows that are not there"};
  return readable_by_the_page(copy, current);
}

Outcome<> run(sqlite3* db, const std::string& sql) { return execute_all(db, sql.c_str()); }

// Every row of the tables in db replaced by the restored schema's, in one
// write transaction, the AUTOINCREMENT counters included.
Outcome<> replace_rows(sqlite3* db, const SchemaShape& tables) {
  auto transaction = Transaction::begin(db, Transaction::Lock::immediate);
  if (!transaction) return Failure{std::move(transaction).failure()};
  if (auto deferred = run(db, "PRAGMA defer_foreign_keys = ON"); !deferred) return deferred;
  std::string names;
  for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
    if (auto emptied = run(db, "DELETE FROM main." + quoted_name(it->name)); !emptied) return emptied;
    names += (names.empty() ? "" : ", ") + ("'" + it->name + "'");
  }
  const std::string from = std::string(restored_schema) + ".";
  for (const auto& table : tables) {
    const auto columns = column_names(table);
    std::string insert = "INSERT INTO main." + quoted_name(table.name);
    insert.append(" (").append(columns).append(") SELECT ").append(columns);
    insert.append(" FROM ").append(from).append(quoted_name(table.name));
    if (auto copied = run(db, insert); !copied) return copied;
  }
  auto counters = first_text(db, "SELECT COUNT(*) FROM main.sqlite_master WHERE name = 'sqlite_sequence'");
  if (!counters) return Failure{std::move(counters).failure()};
  if (*counters == "1") {
    const std::string only = " WHERE name IN (" + names + ")";
    if (auto cleared = run(db, "DELETE FROM main.sqlite_sequence" + only); !cleared) return cleared;
    if (auto set = run(db, "INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM " + from +
                               "sqlite_sequence" + only);
        !set)
      return set;
  }
  return transaction->commit();
}

// The restored copy attached to db for the length of one write.
Outcome<> write_into(sqlite3* db, sqlite3* copy, const SchemaShape& tables) {
  if (auto attached = run(db, std::string("ATTACH DATABASE ':memory:' AS ") + restored_schema); !attached)
    return attached;
  auto written = copy_database(copy, db, restored_schema);
  if (written) written = replace_rows(db, tables);
  sqlite3_exec(db, (std::string("DETACH DATABASE ") + restored_schema).c_str(), nullptr, nullptr, nullptr);
  return written;
}

Failure not_written(const std::string& reason) { return {sql_texts::backup_not_written_prefix + reason}; }

// Which side a failure of VACUUM INTO lies on: writing the new file (its
// folder, its medium, a full disk) or reading the database.
bool fails_on_the_destination(int code) {
  switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM: return true;
    default:
      return code == SQLITE_IOERR || code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_FSYNC ||
             code == SQLITE_IOERR_DIR_FSYNC || code == SQLITE_IOERR_TRUNCATE || code == SQLITE_IOERR_FSTAT ||
             code == SQLITE_IOERR_CLOSE;
  }
}

// VACUUM INTO the path; the path is bound, never part of the statement's text.
Outcome<> vacuum_into(sqlite3* db, const std::filesystem::path& file) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &statement, nullptr);
  if (code == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, file.c_str(), -1, SQLITE_TRANSIENT);
    code = sqlite3_step(statement);
    if (code == SQLITE_DONE) code = SQLITE_OK;
  }
  const std::string text = code == SQLITE_OK ? std::string() : sql_texts::database_error(db);
  code = code == SQLITE_OK ? SQLITE_OK : sqlite3_extended_errcode(db);
  sqlite3_finalize(statement);
  if (code == SQLITE_OK) return {};
  if (fails_on_the_destination(code)) return not_written(text);
  return Failure{sql_texts::backup_not_read_prefix + text};
}

// The new file on disk before its name is: a crash after the rename must not
// leave a name on pages that were never written. It keeps the mode of the
// file it replaces.
Outcome<> flush_new_file(int folder, const std::string& name, const struct stat* replaced) {
  FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!file.valid()) return not_written(system_error_text(errno));
  if (replaced && ::fchmod(file.get(), replaced->st_mode & 07777) != 0) return not_written(system_error_text(errno));
  if (::fsync(file.get()) != 0) return not_written(system_error_text(errno));
  return {};
}

}  // namespace

Outcome<> restore_backup(sqlite3* db, const AdmittedFile& source, const MigrationList& list,
                         const RestoreBounds& bounds) {
  if (sqlite3_get_autocommit(db) == 0) return Failure{"a transaction is open on the database; the restore waits for none"};
  auto versions = schema_versions(list);
  if (!versions) return Failure{std::move(versions).failure()};
  if (versions->empty()) return Failure{"the database has no schema to check a backup against"};
  auto path = picked_file(source);
  if (!path) return Failure{std::move(path).failure()};

  RestoreLimiter limiter(bounds);
  OwnedDatabase copy;
  if (sqlite3_open_v2(":memory:", &copy.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return Failure{sql_texts::database_error(copy.db)};
  sqlite3_extended_result_codes(copy.db, 1);
  limiter.bound_copy(copy.db);
  {
    OwnedDatabase file;
    if (auto opened = open_backup(*path, file, limiter); !opened) return opened;
    auto read = read_backup(file.db, copy.db, list, *versions);
    // The progress handler ends a long statement; this, a run of short ones.
    if (limiter.stopped()) return Failure{"the restore was stopped: the program is closing"};
    if (limiter.out_of_time()) return not_a_backup("reading it takes longer than a backup of this program does");
    if (!read) return not_a_backup(std::move(read).failure());
  }
  if (auto written = write_into(db, copy.db, versions->back()); !written) return written;
  // The restored data goes into the database file itself, not only into its log.
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return {};
}

Outcome<> write_backup(sqlite3* db, const AdmittedFile& destination, const std::filesystem::path& shown) {
  auto opened = open_admitted_folder(destination);
  if (!opened) {
    if (opened.error().replaced) return Failure{sql_texts::forbidden_path_prefix + shown.string()};
    return not_written(system_error_text(opened.error().error));
  }
  const int folder = opened->get();
  struct stat existing {};
  const bool replaces = ::fstatat(folder, destination.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!replaces && errno != ENOENT) return not_written(system_error_text(errno));
  if (replaces && S_ISDIR(existing.st_mode)) return not_written(system_error_text(EISDIR));
  if (replaces && S_ISLNK(existing.st_mode)) return not_written(system_error_text(ELOOP));

  const std::string temporary = temporary_name_beside(destination.name);
  const auto abandon = [&](Failure why) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return why;
  };
  if (auto written = vacuum_into(db, destination.folder / temporary); !written) return abandon(std::move(written).error());
  if (auto flushed = flush_new_file(folder, temporary, replaces ? &existing : nullptr); !flushed)
    return abandon(std::move(flushed).error());
  if (::renameat(folder, temporary.c_str(), folder, destination.name.c_str()) != 0)
    return abandon(not_written(system_error_text(errno)));
  ::fsync(folder);  // best effort: the rename is already visible
  return {};
}

}  // namespace quillane
