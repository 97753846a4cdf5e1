// The migrations a connection string is brought up to date with on its first
// load in a run, as the start routine hands them to the SQL service.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillane {

enum class MigrationKind { up, down };

struct Migration {
  std::int64_t version = 0;
  std::string description;
  std::string sql;  // the exact bytes whose checksum the ledger records
  MigrationKind kind = MigrationKind::up;
};

// In ascending version order; the runner does not sort it again.
using MigrationList = std::vector<Migration>;

// From connection string, exactly as the page loads it, to its list.
using MigrationLists = std::map<std::string, MigrationList>;

}  // namespace quillane
