// The permission authority of the page this host serves: the permission
// set's tables, for calls from our own page under the given origins.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/bridge/permission_authority.hpp"

namespace quillane {

// local_origins are the origins under which the host serves its own page
// ("quillane://localhost", or the test host's loopback origin).
std::shared_ptr<const PermissionAuthority> make_page_authority(std::vector<std::string> local_origins);

}  // namespace quillane
