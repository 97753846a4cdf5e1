// The question the dispatcher asks before any "plugin:" command runs.
#pragma once

#include "core/bridge/command.hpp"
#include "core/bridge/outcome.hpp"

namespace quillane {

class PermissionAuthority {
 public:
  virtual ~PermissionAuthority() = default;
  // Done when the call may go on; otherwise the refusal text
  // ("Command {} not allowed by ACL"). Called when the call arrives.
  virtual Outcome<> admit(const CommandRequest& request) const = 0;
};

}  // namespace quillane
