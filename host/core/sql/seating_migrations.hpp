// The schema of "sqlite:seating.db": the five tables and their indexes
// (version 1) and the rule configuration's isolated students (version 2).
#pragma once

#include "core/sql/migration.hpp"

namespace quillane {

inline constexpr char seating_database[] = "sqlite:seating.db";

MigrationList seating_migrations();

}  // namespace quillane
