// The two conversion tables between JSON and SQLite: how a statement's values
// are bound, and how a stored value is answered.
#pragma once

#include <sqlite3.h>

#include "core/bridge/command.hpp"

namespace quillane {

// Binds values by position: "$N" and "?N" take the N-th value (from 1), other
// parameters the next one in order. null binds NULL, a string TEXT, any number
// REAL, anything else its compact JSON text. Parameters without a value stay
// NULL. values must outlive the statement's run. Answers SQLite's result code.
int bind_values(sqlite3_stmt* statement, const Json& values);

// By the value's own storage class: NULL null, INTEGER an integer, REAL a
// number (non-finite null), TEXT a string, BLOB a list of byte values.
Json column_to_json(sqlite3_stmt* statement, int column);

}  // namespace quillane
