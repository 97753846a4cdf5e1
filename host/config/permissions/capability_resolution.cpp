/*
 * Expands permission references into the leaf permissions they stand for, following groups within
 * a manifest and across manifests, and then merges those leaves. collect walks depth-first and
 * appends every leaf it reaches, repeats included. As a result, a command reached twice counts as
 * two grants in resolve_capability's maps. resolve_permission instead unions the commands into
 * sets and only concatenates scope entries. Both throw std::invalid_argument for unknown
 * manifests, names or unqualified references.
 */
#include "config/permissions/capability_resolution.hpp"

#include <functional>
#include <stdexcept>

namespace quillane {
namespace {

// The manifest is kept with each leaf because a member can lead into another manifest, and the
// command prefix must come from the manifest that holds the permission. The pointer refers into
// the manifest table, which must outlive the leaves.
struct Leaf {
  std::string manifest;
  const Permission* permission;
};

// Splits at the last colon: "core:path:default" gives "core:path" and "default". "fs:" gives an
// empty identifier, which then fails every lookup in collect and throws.
std::pair<std::string, std::string> split_reference(std::string_view reference) {
  const auto colon = reference.rfind(':');
  if (colon == std::string_view::npos) throw std::invalid_argument("permission reference without a manifest: " + std::string(reference));
  return {std::string(reference.substr(0, colon)), std::string(reference.substr(colon + 1))};
}

// Every permission a name stands for, in order, repeats kept: each is one grant.
void collect(const ManifestTable& manifests, const std::string& manifest_name, const std::string& identifier,
             std::vector<Leaf>& leaves, int depth) {
  // Bounds the recursion, so a group that reaches itself throws instead of recursing without end;
  // any chain nested more than 16 levels below the reference throws too.
  if (depth > 16) throw std::invalid_argument("permission groups nest too deeply at " + identifier);
  const auto manifest = manifests.find(manifest_name);
  if (manifest == manifests.end()) throw std::invalid_argument("unknown permission manifest: " + manifest_name);
  const PermissionManifest& found = manifest->second;

  const PermissionGroup* group = nullptr;
  // A permission is looked up before any group, so a group sharing a permission's identifier is
  // never reached. For "default", a named group of that identifier is preferred over
  // default_group.
  if (const auto permission = found.permissions.find(identifier); permission != found.permissions.end()) {
    leaves.push_back({manifest_name, &permission->second});
    return;
  }
  if (const auto named = found.groups.find(identifier); named != found.groups.end()) group = &named->second;
  else if (identifier == "default" && found.default_group) group = &*found.default_group;
  if (!group) throw std::invalid_argument("unknown permission: " + manifest_name + ":" + identifier);

  for (const auto& member : group->members) {
    // A qualified member switches manifest, while an unqualified one stays in the group's
    // manifest. For example, "core:window:default" in the "core" default resolves "default" in
    // "core:window".
    if (member.find(':') != std::string::npos) {
      const auto [other, name] = split_reference(member);
      collect(manifests, other, name, leaves, depth + 1);
    } else {
      collect(manifests, manifest_name, member, leaves, depth + 1);
    }
  }
}

}  // namespace

std::string command_area(std::string_view manifest) {
  constexpr std::string_view core = "core:";
  if (manifest.starts_with(core)) manifest.remove_prefix(core.size());
  return std::string(manifest);
}

ResolvedPermission resolve_permission(const ManifestTable& manifests, std::string_view manifest,
                                      std::string_view identifier) {
  std::vector<Leaf> leaves;
  collect(manifests, std::string(manifest), std::string(identifier), leaves, 0);
  ResolvedPermission resolved;
  for (const Leaf& leaf : leaves) {
    resolved.commands_allowed.insert(leaf.permission->commands_allowed.begin(), leaf.permission->commands_allowed.end());
    resolved.commands_denied.insert(leaf.permission->commands_denied.begin(), leaf.permission->commands_denied.end());
    if (leaf.permission->scope_allowed)
      resolved.scope_allowed.insert(resolved.scope_allowed.end(), leaf.permission->scope_allowed->begin(),
                                    leaf.permission->scope_allowed->end());
  }
  return resolved;
}

ResolvedCapability resolve_capability(const ManifestTable& manifests, const std::vector<std::string>& references) {
  std::vector<Leaf> leaves;
  for (const auto& reference : references) {
    const auto [manifest, identifier] = split_reference(reference);
    collect(manifests, manifest, identifier, leaves, 0);
  }
  ResolvedCapability resolved;
  for (const Leaf& leaf : leaves) {
    // Example: a leaf from "core:window" that allows "set_title" adds one grant to
    // "plugin:window|set_title", and a leaf from "fs" counts under "plugin:fs|…".
    const std::string prefix = "plugin:" + command_area(leaf.manifest) + "|";
    for (const auto& command : leaf.permission->commands_allowed) ++resolved.allowed[prefix + command];
    for (const auto& command : leaf.permission->commands_denied) ++resolved.denied[prefix + command];
    if (leaf.permission->scope_allowed) {
      // Scope entries are keyed by area, not by command, and are appended in leaf order with
      // duplicates kept.
      auto& entries = resolved.global_scopes[command_area(leaf.manifest)];
      entries.insert(entries.end(), leaf.permission->scope_allowed->begin(), leaf.permission->scope_allowed->end());
    }
  }
  return resolved;
}

}  // namespace quillane
