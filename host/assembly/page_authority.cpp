#include "assembly/page_authority.hpp"

#include "config/configuration_record.hpp"
#include "config/permissions/permission_set_authority.hpp"

namespace quillane {

std::shared_ptr<const PermissionAuthority> make_page_authority(std::vector<std::string> local_origins) {
  const auto record = configuration_record();
  LocalPage page{std::move(local_origins), {record.page_scheme, record.ipc_scheme}};
  // Called from build_context on the context thread: the tables and the manifests are built here, once.
  return std::make_shared<PermissionSetAuthority>(std::make_shared<const PermissionSet>(build_permission_set()),
                                                  std::move(page), &manifest_table());
}

}  // namespace quillane
