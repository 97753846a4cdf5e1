// Where a connection string's database file is: "sqlite:" followed by a file
// name relative to the application-configuration folder (or an absolute
// path), %-escaped, and optionally "?" with options joined by "&".
#pragma once

#include <filesystem>
#include <string_view>

#include "core/bridge/outcome.hpp"
#include "core/sql/connection.hpp"

namespace quillane {

// Creates the folder with its parents when the file lands in it. When the
// folder or the path cannot be made, the load stops abnormally: the failure
// text also goes to standard error.
Outcome<ConnectionOptions> resolve_connection_target(std::string_view db, const std::filesystem::path& config_folder);

}  // namespace quillane
