/*
 * Converts between JSON and SQLite values. bind_values walks a prepared statement's parameters by
 * index and binds each from a JSON array through bind_one. column_to_json reads one column of the
 * current row back into JSON. Both act on a single statement and keep no state of their own.
 */
#include "core/sql/sql_values.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/bridge/utf8.hpp"

namespace quillane {
namespace {

// 0 for a parameter that is not numbered ("?", ":name", "@name").
int parameter_number(const char* name) {
  // Examples: "?3" and "$3" give 3; "?", "$x" and "?3a" give 0, because from_chars must consume
  // every byte after the first.
  if (!name || (name[0] != '$' && name[0] != '?')) return 0;
  const char* begin = name + 1;
  const char* end = begin + std::strlen(begin);
  int number = 0;
  const auto [rest, error] = std::from_chars(begin, end, number);
  if (error != std::errc{} || rest != end || begin == end) return 0;
  return number;
}

int bind_one(sqlite3_stmt* statement, int index, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return sqlite3_bind_null(statement, index);
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      // SQLITE_STATIC makes SQLite keep a pointer into the JSON string's own buffer without
      // copying it.
      return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      // Every number becomes REAL, so an integer above 2^53 loses precision: 9007199254740993
      // binds as 9007199254740992.
      return sqlite3_bind_double(statement, index, value.get<double>());
    default: {
      const std::string text = value.dump();
      // text is destroyed at return, so SQLITE_TRANSIENT makes SQLite take its own copy.
      return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
}

}  // namespace

int bind_values(sqlite3_stmt* statement, const Json& values) {
  const int count = sqlite3_bind_parameter_count(statement);
  const std::size_t available = values.is_array() ? values.size() : 0;
  std::size_t next = 0;
  for (int index = 1; index <= count; ++index) {
    const int number = parameter_number(sqlite3_bind_parameter_name(statement, index));
    // Example: "VALUES ($2, $1)" with ["a", "b"] binds index 1 to "b" and index 2 to "a". A ":x"
    // or a bare "?" takes values[next] and advances next.
    const std::size_t position = number > 0 ? static_cast<std::size_t>(number - 1) : next++;
    // A values argument that is not an array, or is too short, leaves those parameters NULL.
    if (position >= available) continue;
    const int rc = bind_one(statement, index, values[position]);
    // Stops at the first failing bind; bindings made before it stay.
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

Json column_to_json(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: {
      const double value = sqlite3_column_double(statement, column);
      // JSON cannot hold NaN or infinity, so those read back as null.
      return std::isfinite(value) ? Json(value) : Json(nullptr);
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      return to_valid_utf8(std::string_view(text ? text : "", size));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      Json list = Json::array();
      list.get_ref<Json::array_t&>().reserve(size);
      // An empty blob may give a null pointer; size is then 0 and the loop reads nothing.
      for (std::size_t i = 0; i < size; ++i) list.push_back(bytes[i]);
      return list;
    }
    default:
      return nullptr;
  }
}

}  // namespace quillane
