#include "sql_texts.hpp"

#include <sqlite3.h>

namespace quillane::sql_texts {

std::string invalid_connection_url(std::string_view db) {
  return "invalid connection url: " + std::string(db);
}

std::string not_loaded(std::string_view db) { return "database " + std::string(db) + " not loaded"; }

std::string database_error(int extended_code, std::string_view message) {
  std::string text = "error returned from database: (code: ";
  text.append(std::to_string(extended_code)).append(") ").append(message);
  return text;
}

std::string database_error(sqlite3* db) {
  return database_error(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

}  // namespace quillane::sql_texts
