#include "core/sql/json_rows.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/bridge/ascii.hpp"
#include "core/bridge/map_pages.hpp"
#include "core/bridge/utf8.hpp"

namespace quillane {
namespace {

// Byte pointers of the same type, so the copy is one memmove.
void append(Bytes& out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  out.insert(out.end(), bytes, bytes + text.size());
}

// What each byte becomes inside a JSON string: 0 for itself, the letter of
// its two-character escape, 'u' for \u00XX, or for a byte of a multi-byte
// UTF-8 sequence: '2', '3' or '4' for a leading byte, 'c' for the others.
constexpr std::array<char, 256> escapes = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['"'] = '"';
  table['\\'] = '\\';
  table['\b'] = 'b';
  table['\f'] = 'f';
  table['\n'] = 'n';
  table['\r'] = 'r';
  table['\t'] = 't';
  for (int c = 0x80; c < 0xc0; ++c) table[c] = 'c';
  for (int c = 0xc0; c < 0xe0; ++c) table[c] = '2';
  for (int c = 0xe0; c < 0xf0; ++c) table[c] = '3';
  for (int c = 0xf0; c < 0x100; ++c) table[c] = '4';
  return table;
}();

// Bytes written for one input byte; a code point beyond the BMP is a pair.
constexpr std::size_t escaped_size(char escape) {
  switch (escape) {
    case 0: return 1;
    case 'c': return 0;
    case 'u': case '2': case '3': return 6;
    case '4': return 12;
    default: return 2;
  }
}

std::uint8_t* write_unit(std::uint8_t* to, std::uint32_t unit) {
  static constexpr char hex[] = "0123456789abcdef";
  *to++ = '\\';
  *to++ = 'u';
  for (int shift = 12; shift >= 0; shift -= 4) *to++ = hex[(unit >> shift) & 15];
  return to;
}

// Valid UTF-8 in, ASCII out: every code point beyond ASCII as \uXXXX, as
// nlohmann::json writes with ensure_ascii. An answer of ASCII alone can be
// read in the page as Latin-1, which is many times faster than decoding
// UTF-8. Texts of saved charts are full of quotes: the escaped size is
// counted first, so the text is written in one pass into its place.
void append_escaped(Bytes& out, std::string_view text) {
  std::size_t size = 0;
  for (const char c : text) size += escaped_size(escapes[static_cast<unsigned char>(c)]);
  if (size == text.size()) return append(out, text);
  const auto at = out.size();
  out.resize(at + size);
  auto* to = out.data() + at;
  const auto* from = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* end = from + text.size();
  while (from < end) {
    const std::uint8_t byte = *from++;
    const char escape = escapes[byte];
    if (escape == 0) {
      *to++ = byte;
    } else if (escape == 'u') {
      to = write_unit(to, byte);
    } else if (escape >= '2' && escape <= '4') {
      const int trailing = escape - '1';
      std::uint32_t point = byte & (0x3f >> trailing);
      for (int i = 0; i < trailing; ++i) point = (point << 6) | (*from++ & 0x3f);
      if (point >= 0x10000) {
        point -= 0x10000;
        to = write_unit(to, 0xd800 + (point >> 10));
        to = write_unit(to, 0xdc00 + (point & 0x3ff));
      } else {
        to = write_unit(to, point);
      }
    } else {
      *to++ = '\\';
      *to++ = static_cast<std::uint8_t>(escape);
    }
  }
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

}  // namespace

void append_json_string(Bytes& out, std::string_view text) {
  out.push_back('"');
  if (is_ascii(text) || is_valid_utf8(text))
    append_escaped(out, text);
  else
    append_escaped(out, to_valid_utf8(text));
  out.push_back('"');
}

namespace {

// A buffer past this is not kept for the next answer: one very large list
// should not hold its memory for as long as the connection lives.
constexpr std::size_t kept_capacity = std::size_t{64} << 20;

// Once an answer is this long, room for as much again is made before each
// row (a row of a saved chart runs to a few kilobytes).
constexpr std::size_t row_room = std::size_t{256} << 10;

// Grows a long answer's buffer itself, doubling, into memory whose pages are
// all mapped at once. Written page by page, a first answer of 16 MB took a
// page fault for every 4 KiB of it and of each smaller buffer before it: its
// first writing took several times as long as the next. Short answers grow
// as vectors do.
void make_room(Bytes& out) {
  if (out.size() < row_room || out.capacity() - out.size() >= row_room) return;
  const std::size_t capacity = std::max(out.capacity(), out.size() + row_room) * 2;
  Bytes grown;
  grown.reserve(capacity);
  map_pages_now(grown.data(), capacity);
  grown.insert(grown.end(), out.begin(), out.end());
  out.swap(grown);
}

}  // namespace

JsonRows::JsonRows(Bytes& text) : out_(text) {
  out_.clear();
  out_.push_back('[');
}

JsonRows::JsonRows(Bytes& text, LeadingText leading) : JsonRows(text) { leading_ = std::move(leading); }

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
  make_room(out_);
  if (!first_row_) append(out_, ",\n");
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
  if (!leading_.take) return;
  if (out_.size() < (handed_ ? leading_.then_every_bytes : leading_.after_bytes)) return;
  // What went is not kept: the buffer holds a part at most, whatever the list's length.
  handed_ = true;
  leading_.take(Bytes(out_.begin(), out_.end()));
  out_.clear();
  if (leading_.then_every_bytes == 0) leading_.take = nullptr;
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
  Bytes done(out_.begin(), out_.end());
  if (out_.capacity() > kept_capacity) Bytes().swap(out_);
  out_.clear();
  out_.push_back('[');
  first_row_ = true;
  handed_ = false;
  return done;
}

}  // namespace quillane
