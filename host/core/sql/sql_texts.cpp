#include "core/sql/sql_texts.hpp"

#include <sqlite3.h>

#include "core/bridge/utf8.hpp"

namespace quillane::sql_texts {

std::string invalid_connection_url(std::string_view db) {
  return "invalid connection url: " + to_valid_utf8(db);
}

std::string not_loaded(std::string_view db) { return "database " + to_valid_utf8(db) + " not loaded"; }

std::string database_error(int extended_code, std::string_view message) {
  std::string text = "error returned from database: (code: ";
  // SQLite may quote the statement back, and a statement need not be UTF-8.
  text.append(std::to_string(extended_code)).append(") ").append(to_valid_utf8(message));
  return text;
}

std::string database_error(sqlite3* db) {
  return database_error(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

}  // namespace quillane::sql_texts
