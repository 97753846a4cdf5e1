// The permission authority the dispatcher asks before any "plugin:" command:
// a call runs only when a grant of the allowed-command table matches its
// command, calling context and window (or webview) label.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "config/permissions/calling_context.hpp"
#include "config/permissions/permission_manifest.hpp"
#include "config/permissions/permission_set.hpp"
#include "core/bridge/permission_authority.hpp"

namespace quillane {

// The bridge's own channel-fetch command, which no table governs.
inline constexpr std::string_view channel_fetch_command = "plugin:__bridge|fetch_channel_data";

class PermissionSetAuthority final : public PermissionAuthority {
 public:
  // manifests: what the set was resolved from, kept for the life of the
  // process; nothing reads it once the context is built.
  PermissionSetAuthority(std::shared_ptr<const PermissionSet> permissions, LocalPage local_page,
                         const ManifestTable* manifests = nullptr);

  // "Command {} not allowed by ACL" unless a grant matches.
  Outcome<> admit(const CommandRequest& request) const override;

  // The grants that admit this call; empty when none does.
  std::vector<const CommandGrant*> matching_grants(std::string_view command, const CallingContext& context) const;

  const PermissionSet& permissions() const { return *permissions_; }
  const ManifestTable* manifests() const { return manifests_; }

 private:
  // The tables never change after start-up, so checks share them without a lock.
  std::shared_ptr<const PermissionSet> permissions_;
  LocalPage local_page_;
  const ManifestTable* manifests_;
};

}  // namespace quillane
