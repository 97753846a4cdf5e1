/*
 * Builds the runtime permission set from the build-time allowed-command table. Each command gets
 * as many grants as the table lists, and each grant is bound to window "main" and to the local
 * page. The set also gets the opener's URL scope and one file grant. opener_url_scope later
 * compiles that scope's "url" entries into glob patterns.
 */
#include "config/permissions/permission_set.hpp"

#include "config/permissions/allowed_command_table.hpp"

namespace quillane {
namespace {

// Leaving remote unset limits the grant to local calls; the window pattern is "main".
CommandGrant main_window_grant() {
  CommandGrant grant;
  grant.windows.emplace_back("main");
  return grant;
}

std::vector<GlobPattern> url_patterns(const std::vector<nlohmann::ordered_json>& entries) {
  std::vector<GlobPattern> patterns;
  // Entries that are not objects with a string "url" member are skipped without error.
  for (const auto& entry : entries)
    if (entry.is_object() && entry.contains("url") && entry["url"].is_string())
      patterns.emplace_back(entry["url"].get<std::string>());
  return patterns;
}

}  // namespace

UrlScope PermissionSet::opener_url_scope() const {
  UrlScope urls;
  const auto opener = global_scopes.find("opener");
  if (opener == global_scopes.end()) return urls;
  urls.allow = url_patterns(opener->second.allow);
  urls.deny = url_patterns(opener->second.deny);
  return urls;
}

PermissionSet build_permission_set() {
  PermissionSet set;
  for (const AllowedCommand& command : allowed_command_table())
    set.allowed[std::string(command.name)] = std::vector<CommandGrant>(command.grants, main_window_grant());

  Scope opener;
  // These patterns mirror the manifest's "allow-default-urls".
  for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) opener.allow.push_back({{"url", pattern}});
  set.global_scopes["opener"] = std::move(opener);

  // The database file, for the page's backup and restore.
  set.file_access.push_back({14, "seating.db"});
  return set;
}

}  // namespace quillane
