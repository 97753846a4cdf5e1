// The permission authority the program and the test host check with: the
// permission set's tables, for calls from the page this host serves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/bridge/permission_authority.hpp"

namespace quillane {

// local_origins are the origins under which the host serves its own page
// ("quillane://localhost", or the test host's loopback origin).
std::shared_ptr<const PermissionAuthority> make_permission_authority(std::vector<std::string> local_origins);

}  // namespace quillane
