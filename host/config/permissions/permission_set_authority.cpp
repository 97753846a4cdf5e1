/*
 * Decides whether a command call may run. matching_grants classifies the calling page as local or
 * remote. It returns nothing when the command has a key in the denied table, and otherwise keeps
 * each allowed grant whose remote setting fits the call and whose window or webview patterns match
 * the labels. admit lets the channel-fetch command through unchecked and fails any other call that
 * has no matching grant.
 */
#include "config/permissions/permission_set_authority.hpp"

namespace quillane {
namespace {

bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view text) {
  for (const auto& pattern : patterns)
    if (pattern.matches(text)) return true;
  return false;
}

bool grant_matches(const CommandGrant& grant, bool local, const CallingContext& context) {
  // A grant without remote admits only local calls. A grant with remote admits only non-local
  // calls whose page URL matches one of its patterns, so a local page never passes a remote grant.
  if (grant.remote ? local || !any_matches(grant.remote->urls, context.page_url) : !local) return false;
  // Either label may match, with webview patterns tried first. An empty pattern list matches
  // nothing, so a grant with no window and no webview patterns admits no call.
  return any_matches(grant.webviews, context.webview_label) || any_matches(grant.windows, context.window_label);
}

std::vector<const CommandGrant*> matching(const std::map<std::string, std::vector<CommandGrant>>& table,
                                          std::string_view command, bool local, const CallingContext& context) {
  std::vector<const CommandGrant*> grants;
  const auto entry = table.find(std::string(command));
  if (entry == table.end()) return grants;
  for (const auto& grant : entry->second)
    if (grant_matches(grant, local, context)) grants.push_back(&grant);
  return grants;
}

}  // namespace

PermissionSetAuthority::PermissionSetAuthority(std::shared_ptr<const PermissionSet> permissions, LocalPage local_page,
                                               const ManifestTable* manifests)
    : permissions_(std::move(permissions)), local_page_(std::move(local_page)), manifests_(manifests) {}

std::vector<const CommandGrant*> PermissionSetAuthority::matching_grants(std::string_view command,
                                                                         const CallingContext& context) const {
  const bool local = is_local_call(context.page_url, local_page_);
  // Only the key is checked: a denied entry blocks the command whatever its grants hold, and
  // before any allowed grant is looked at.
  if (permissions_->denied.contains(std::string(command))) return {};
  return matching(permissions_->allowed, command, local, context);
}

Outcome<> PermissionSetAuthority::admit(const CommandRequest& request) const {
  // The channel-fetch command is answered before any table is consulted, so no deny entry can
  // block it.
  if (request.name == channel_fetch_command) return {};
  if (!matching_grants(request.name, request.context).empty()) return {};
  return Failure{"Command " + request.name + " not allowed by ACL"};
}

}  // namespace quillane
