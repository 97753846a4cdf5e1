// The SQL service's failure texts, as the page receives them.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace quillane::sql_texts {

inline constexpr char closed_pool[] = "attempted to acquire a connection on a closed pool";
inline constexpr char pool_timed_out[] = "pool timed out while waiting for an open connection";
inline constexpr char no_config_folder[] = "No App config path was found!";
inline constexpr char cannot_create_config_folder[] = "Couldn't create app config dir";
inline constexpr char path_not_unicode[] = "Problem creating fully qualified path to Database file!";
// The start of a restore's failure for a file that is no backup of the
// database it was to restore; the page tells that apart from a failed write.
inline constexpr char not_a_backup_prefix[] = "not a backup of this database: ";
// The starts of a backup's failure: the destination could not be written
// (its folder, its medium, a full disk), or the database could not be read.
inline constexpr char backup_not_written_prefix[] = "the backup could not be written: ";
inline constexpr char backup_not_read_prefix[] = "the database could not be read for the backup: ";
// A file command's refusal of a path outside its part of the file-access scope.
inline constexpr char forbidden_path_prefix[] = "forbidden path: ";

std::string invalid_connection_url(std::string_view db);
std::string not_loaded(std::string_view db);

// "error returned from database: (code: N) message" with SQLite's extended code.
std::string database_error(int extended_code, std::string_view message);
// The same for the last failure on this connection.
std::string database_error(sqlite3* db);

}  // namespace quillane::sql_texts
