// Where a connection string's database file is: "sqlite:" followed by a file
// name relative to the application-configuration folder (or an absolute
// path), %-escaped, and optionally "?" with options joined by "&".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "core/sql/connection.hpp"

namespace quillane {

struct TargetFailure {
  std::string text;
  // The folder or path could not be made: the load stops abnormally and the
  // text also goes to standard error.
  bool abnormal = false;
};

// Creates the folder with its parents when the file lands in it.
std::variant<ConnectionOptions, TargetFailure> resolve_connection_target(std::string_view db,
                                                                         const std::filesystem::path& config_folder);

}  // namespace quillane
