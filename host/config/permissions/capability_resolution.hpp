// Resolving a capability (a list of permission references) against the
// manifests: the commands it allows and denies, with one grant for each
// permission that allows a command, and the scope entries it carries.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/permissions/permission_manifest.hpp"

namespace quillane {

struct ResolvedPermission {
  std::set<std::string> commands_allowed;  // the manifest's own command names
  std::set<std::string> commands_denied;
  std::vector<nlohmann::ordered_json> scope_allowed;
};

// A permission or group of one manifest, groups taken as the union of their
// members, recursively. Throws std::invalid_argument for an unknown name.
ResolvedPermission resolve_permission(const ManifestTable& manifests, std::string_view manifest,
                                      std::string_view identifier);

struct ResolvedCapability {
  // Full command names ("plugin:" + area + "|" + command) → grants.
  std::map<std::string, int> allowed;
  std::map<std::string, int> denied;
  // Area → the scope entries that apply to all of its commands.
  std::map<std::string, std::vector<nlohmann::ordered_json>> global_scopes;
};

// References are "manifest:identifier", the manifest being the text before
// the last ":" ("core:path:default"). Throws std::invalid_argument for an
// unknown reference.
ResolvedCapability resolve_capability(const ManifestTable& manifests, const std::vector<std::string>& references);

// The area a manifest's commands are called under: "core:window" → "window".
std::string command_area(std::string_view manifest);

}  // namespace quillane
