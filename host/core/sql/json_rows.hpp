// A select's rows written as JSON text straight from SQLite, once: the answer
// the page parses, with no JSON tree in between. The values follow the same
// table as column_to_json (sql_values.hpp). Each row after the first starts a
// line of its own (texts never hold a raw line break), so the page can read
// the first rows of a long answer while the rest still arrive.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/bridge/command.hpp"

namespace quillane {

class JsonRows {
 public:
  // Writes into text, emptied first; finish() leaves it empty with its
  // capacity, so the next answer of the same size is written without
  // allocating (a large list written into fresh memory took several times
  // longer than into memory written before).
  explicit JsonRows(Bytes& text);
  // As above; leading.take gets the text in parts as LeadingText says, and
  // finish() answers the text after them.
  JsonRows(Bytes& text, LeadingText leading);
  // Takes the column names of the statement whose rows follow.
  void columns(sqlite3_stmt* statement);
  // Appends the statement's current row as an object in column order.
  void row(sqlite3_stmt* statement);
  // The closed list, a copy of its exact size; the writer starts a new list.
  Bytes finish();

 private:
  void value(sqlite3_stmt* statement, int column);
  Bytes& out_;
  struct Member {
    std::string key;  // '"name":', escaped once
    int column;
  };
  std::vector<Member> members_;
  bool first_row_ = true;
  LeadingText leading_;
  bool handed_ = false;  // a part went
};

// Appends text as a JSON string of ASCII alone: quoted, escaped as
// nlohmann::json dumps it with ensure_ascii, invalid UTF-8 replaced as
// to_valid_utf8 does.
void append_json_string(Bytes& out, std::string_view text);

}  // namespace quillane
