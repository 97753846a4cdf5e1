/*
 * Builds the dialog, fs and opener plugins from the given folders, dialogs and opener, and from
 * the compiled-in permission set. Each file-access grant becomes a base directory and file pair.
 * The opener URL scope and the dialog and link-click page scripts are passed along.
 */
#include "config/file_services.hpp"

#include "config/permissions/permission_set.hpp"
#include "core/ipc/page_scripts.hpp"

namespace quillane {

FilePlugins make_file_services(const UserFolders& folders, std::shared_ptr<FileChooser> chooser,
                               std::shared_ptr<MessageDialog> messages, std::shared_ptr<DefaultAppOpener> opener) {
  const PermissionSet permissions = build_permission_set();
  FilePluginParts parts;
  parts.folders = folders;
  for (const auto& grant : permissions.file_access) parts.granted_files.push_back({grant.base_dir, grant.file});
  parts.opener_urls = permissions.opener_url_scope();
  parts.chooser = std::move(chooser);
  parts.messages = std::move(messages);
  parts.opener = std::move(opener);
  parts.dialog_page_script = dialog_page_script();
  parts.link_click_script = link_click_script();
  return make_file_plugins(std::move(parts));
}

}  // namespace quillane
