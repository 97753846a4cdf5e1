/*
 * Supplies the seating database's migration list: two forward steps whose SQL is kept as fixed
 * text in an unnamed namespace, so seating_migrations() is the only way to reach it. Version 1
 * creates five tables and three indexes on class_id, all with IF NOT EXISTS. Each table carries
 * audit columns that default to 'local' and to the current UTC time, written with milliseconds by
 * strftime. Version 2 adds one column to the rule configuration table. The list pairs each text
 * with its version number and name, and marks both as MigrationKind::up.
 */
#include "core/sql/seating_migrations.hpp"

namespace quillane {
namespace {

// Both texts are fixed byte for byte (CR LF line ends, full-width punctuation in
// the comments): every file records their checksums, and a changed byte makes
// the runner refuse that file.
constexpr char create_initial_tables[] =
    "-- 迁移 v1：初始 schema（对应 data-model.md）\r\n"
    "-- 所有表含审计字段：created_by / created_at / updated_by / updated_at（UTC ISO8601）\r\n"
    "\r\n"
    "CREATE TABLE IF NOT EXISTS classes (\r\n"
    "  id            INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
    "  name          TEXT NOT NULL,\r\n"
    "  row_count     INTEGER NOT NULL CHECK (row_count BETWEEN 1 AND 15),\r\n"
    "  col_count     INTEGER NOT NULL CHECK (col_count BETWEEN 1 AND 15),\r\n"
    "  layout_mode   TEXT NOT NULL DEFAULT 'grid' CHECK (layout_mode IN ('grid', 'group')),\r\n"
    "  podium_side   TEXT NOT NULL DEFAULT 'top' CHECK (podium_side IN ('top', 'bottom', 'left', 'right')),\r\n"
    "  created_by    TEXT NOT NULL DEFAULT 'local',\r\n"
    "  created_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),\r\n"
    "  updated_by    TEXT NOT NULL DEFAULT 'local',\r\n"
    "  updated_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))\r\n"
    ");\r\n"
    "\r\n"
    "CREATE TABLE IF NOT EXISTS students (\r\n"
    "  id            INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
    "  class_id      INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,\r\n"
    "  student_no    TEXT NOT NULL,\r\n"
    "  name          TEXT NOT NULL,\r\n"
    "  gender        TEXT NOT NULL CHECK (gender IN ('male', 'female')),\r\n"
    "  height_cm     INTEGER NULL,\r\n"
    "  score         REAL NULL,\r\n"
    "  focus_front   INTEGER NOT NULL DEFAULT 0,\r\n"
    "  note          TEXT,\r\n"
    "  created_by    TEXT NOT NULL DEFAULT 'local',\r\n"
    "  created_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),\r\n"
    "  updated_by    TEXT NOT NULL DEFAULT 'local',\r\n"
    "  updated_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),\r\n"
    "  UNIQUE (class_id, student_no)\r\n"
    ");\r\n"
    "\r\n"
    "CREATE TABLE IF NOT EXISTS exclusions (\r\n"
    "  id            INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
    "  class_id      INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,\r\n"
    "  student_a_id  INTEGER NOT NULL REFERENCES students(id) ON DELETE CASCADE,\r\n"
    "  student_b_id  INTEGER NOT NULL REFERENCES students(id) ON DELETE CASCADE,\r\n"
    "  created_by    TEXT NOT NULL DEFAULT 'local',\r\n"
    "  created_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),\r\n"
    "  updated_by    TEXT NOT NULL DEFAULT 'local',\r\n"
    "  updated_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),\r\n"
    "  CHECK (student_a_id <> student_b_id),\r\n"
    "  UNIQUE (class_id, student_a_id, student_b_id)\r\n"
    ");\r\n"
    "\r\n"
    "CREATE TABLE IF NOT EXISTS seating_records (\r\n"
    "  id              INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
    "  class_id        INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,\r\n"
    "  name            TEXT NOT NULL,\r\n"
    "  rules_snapshot  TEXT NOT NULL,\r\n"
    "  seats           TEXT NOT NULL,\r\n"
    "  created_by      TEXT NOT NULL DEFAULT 'local',\r\n"
    "  created_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),\r\n"
    "  updated_by      TEXT NOT NULL DEFAULT 'local',\r\n"
    "  updated_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))\r\n"
    ");\r\n"
    "\r\n"
    "CREATE TABLE IF NOT EXISTS seating_rule_configs (\r\n"
    "  id                  INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
    "  class_id            INTEGER NOT NULL UNIQUE REFERENCES classes(id) ON DELETE CASCADE,\r\n"
    "  sort_rule           TEXT NOT NULL DEFAULT 'height_asc',\r\n"
    "  focus_front_enabled INTEGER NOT NULL DEFAULT 1,\r\n"
    "  gender_alternate    INTEGER NOT NULL DEFAULT 1,\r\n"
    "  created_by          TEXT NOT NULL DEFAULT 'local',\r\n"
    "  created_at          TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),\r\n"
    "  updated_by          TEXT NOT NULL DEFAULT 'local',\r\n"
    "  updated_at          TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))\r\n"
    ");\r\n"
    "\r\n"
    "CREATE INDEX IF NOT EXISTS idx_students_class ON students(class_id);\r\n"
    "CREATE INDEX IF NOT EXISTS idx_exclusions_class ON exclusions(class_id);\r\n"
    "CREATE INDEX IF NOT EXISTS idx_seating_records_class ON seating_records(class_id, created_at DESC);\r\n";

// Version 2 stores isolated_ids as a JSON array held in TEXT. SQLite accepts a NOT NULL column
// through ALTER TABLE ADD COLUMN only when it has a non-null default, and '[]' also gives every
// existing configuration row an empty list. Unlike the statements of version 1, ADD COLUMN has no
// IF NOT EXISTS form: on a file that already has the column it fails with a duplicate column
// error.
constexpr char rule_config_isolated_ids[] =
    "-- 003 特性：规则配置增加隔离学生名单（JSON 数组，元素为学生 id）\r\n"
    "ALTER TABLE seating_rule_configs ADD COLUMN isolated_ids TEXT NOT NULL DEFAULT '[]';\r\n";

}  // namespace

// Builds a new list on each call from the constexpr texts above; nothing is cached between calls.
MigrationList seating_migrations() {
  // Each entry is version, name, SQL text and kind. The versions are 1 and 2 in list order, and
  // seating_rule_configs must exist from version 1 before version 2 can alter it.
  return {
      {1, "create_initial_tables", create_initial_tables, MigrationKind::up},
      {2, "rule_config_isolated_ids", rule_config_isolated_ids, MigrationKind::up},
  };
}

}  // namespace quillane
