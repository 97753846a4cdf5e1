// The plugins of the host, in the order the application adds them (the
// order of initialisation, of the page scripts and of exit).
#pragma once

#include <memory>
#include <vector>

#include "assembly/host_platform.hpp"
#include "core/bridge/plugin.hpp"

namespace quillane {

// Dialog, file access, opener (with the link-click handler) over one
// file-access scope that starts with the permission set's grants, then SQL
// with the migration list of "sqlite:seating.db" in the application folder.
// Opens no database.
std::vector<std::shared_ptr<Plugin>> host_plugins(const HostPlatform& platform);

}  // namespace quillane
