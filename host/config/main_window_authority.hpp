// Until the full permission set is built: every "plugin:" command is granted
// to the local page in the window "main", and to nothing else.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/permission_authority.hpp"

namespace quillane {

// True when url's origin (scheme://host[:port]) is one of origins.
bool is_local_page(std::string_view url, const std::vector<std::string>& origins);

class MainWindowAuthority final : public PermissionAuthority {
 public:
  explicit MainWindowAuthority(std::vector<std::string> local_origins);
  std::optional<std::string> refuse(const CommandRequest& request) const override;

 private:
  std::vector<std::string> local_origins_;
};

// The authority the program and the test host check with; local_origins are
// the origins under which the host serves its own page.
std::shared_ptr<const PermissionAuthority> make_permission_authority(std::vector<std::string> local_origins);

}  // namespace quillane
