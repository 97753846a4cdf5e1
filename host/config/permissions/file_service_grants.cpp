/*
 * Appends each file grant to the services' list, then replaces their opener URL scope with the
 * set's.
 */
#include "file_service_grants.hpp"

namespace quillane {

void apply_permission_grants(const PermissionSet& permissions, FilePluginParts& parts) {
  for (const auto& grant : permissions.file_access) parts.granted_files.push_back({grant.base_dir, grant.file});
  parts.opener_urls = permissions.opener_url_scope();
}

}  // namespace quillane
