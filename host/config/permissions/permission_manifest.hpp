// The permission manifests: every permission and permission group that a
// capability may name, for the framework's core areas and the four plugins.
// Built once; nothing changes it afterwards.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillane {

struct Permission {
  std::string identifier;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  // Scope values, each an object with one member ("path" or "url") holding a pattern.
  std::optional<std::vector<nlohmann::ordered_json>> scope_allowed;
};

struct PermissionGroup {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;  // identifiers, unqualified or "manifest:identifier"
};

struct PermissionManifest {
  std::optional<PermissionGroup> default_group;
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionGroup> groups;
};

using ManifestTable = std::map<std::string, PermissionManifest>;

// The 14 manifests, by name ("core", "core:app", …, "dialog", "fs", "opener", "sql").
const ManifestTable& manifest_table();

// The command that reports the host framework's own version, in "core:app".
inline constexpr const char* framework_version_command = "framework_version";

}  // namespace quillane
