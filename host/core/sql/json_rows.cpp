#include "core/sql/json_rows.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/bridge/utf8.hpp"

namespace quillane {
namespace {

void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void append_escaped(Bytes& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::size_t plain = 0;  // start of the run not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    append(out, text.substr(plain, i - plain));
    plain = i + 1;
    switch (c) {
      case '"': append(out, "\\\""); break;
      case '\\': append(out, "\\\\"); break;
      case '\b': append(out, "\\b"); break;
      case '\f': append(out, "\\f"); break;
      case '\n': append(out, "\\n"); break;
      case '\r': append(out, "\\r"); break;
      case '\t': append(out, "\\t"); break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        append(out, std::string_view(escape, sizeof escape));
      }
    }
  }
  append(out, text.substr(plain));
}

template <typename Number>
void append_number(Bytes& out, Number value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  append(out, std::string_view(text, static_cast<std::size_t>(end - text)));
}

// Shortest text that reads back as the same double; an integral value keeps
// a ".0" as nlohmann::json writes it, so it still reads as a real.
void append_real(Bytes& out, double value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  const std::string_view written(text, static_cast<std::size_t>(end - text));
  append(out, written);
  if (written.find_first_of(".e") == std::string_view::npos) append(out, ".0");
}

bool is_ascii(std::string_view text) {
  unsigned char high = 0;
  for (const char c : text) high |= static_cast<unsigned char>(c);
  return high < 0x80;
}

}  // namespace

void append_json_string(Bytes& out, std::string_view text) {
  out.push_back('"');
  if (is_ascii(text) || is_valid_utf8(text))
    append_escaped(out, text);
  else
    append_escaped(out, to_valid_utf8(text));
  out.push_back('"');
}

JsonRows::JsonRows() { out_.push_back('['); }

void JsonRows::columns(sqlite3_stmt* statement) {
  const int count = sqlite3_column_count(statement);
  members_.clear();
  Bytes key;
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement, i);
    key.clear();
    append_json_string(key, name ? name : "");
    key.push_back(':');
    std::string text(key.begin(), key.end());
    // A name given twice keeps its first place and its last value, as a JSON
    // object built member by member would.
    bool repeated = false;
    for (auto& member : members_)
      if (member.key == text) member.column = i, repeated = true;
    if (!repeated) members_.push_back({std::move(text), i});
  }
}

void JsonRows::row(sqlite3_stmt* statement) {
  if (!first_row_) out_.push_back(',');
  first_row_ = false;
  out_.push_back('{');
  bool first = true;
  for (const auto& member : members_) {
    if (!first) out_.push_back(',');
    first = false;
    append(out_, member.key);
    value(statement, member.column);
  }
  out_.push_back('}');
}

void JsonRows::value(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      append_number(out_, static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
      return;
    case SQLITE_FLOAT: {
      const double real = sqlite3_column_double(statement, column);
      if (std::isfinite(real))
        append_real(out_, real);
      else
        append(out_, "null");
      return;
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      append_json_string(out_, std::string_view(text ? text : "", size));
      return;
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      out_.push_back('[');
      for (std::size_t i = 0; i < size; ++i) {
        if (i > 0) out_.push_back(',');
        append_number(out_, static_cast<unsigned>(bytes[i]));
      }
      out_.push_back(']');
      return;
    }
    default:
      append(out_, "null");
  }
}

Bytes JsonRows::finish() {
  out_.push_back(']');
  Bytes done = std::move(out_);
  out_.clear();
  out_.push_back('[');
  first_row_ = true;
  return done;
}

}  // namespace quillane
