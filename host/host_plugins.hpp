// The plugins of the program, in the order the application adds them.
#pragma once

#include <filesystem>

#include "core/app/app.hpp"

namespace quillane {

struct HostFolders {
  std::filesystem::path app_config;  // holds seating.db: the user's configuration folder + identifier
};

// Dialog, file access, opener, then SQL with the migration list of
// "sqlite:seating.db". Opens no database.
void add_host_plugins(AppBuilder& builder, const HostFolders& folders);

}  // namespace quillane
