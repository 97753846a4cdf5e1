// The question the dispatcher asks before any "plugin:" command runs.
#pragma once

#include <optional>
#include <string>

#include "command.hpp"

namespace quillane {

class PermissionAuthority {
 public:
  virtual ~PermissionAuthority() = default;
  // nullopt when the call may go on; otherwise the refusal text
  // ("Command {} not allowed by ACL"). Called when the call arrives.
  virtual std::optional<std::string> refuse(const CommandRequest& request) const = 0;
};

}  // namespace quillane
