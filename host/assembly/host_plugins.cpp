/*
 * Builds the host's plugins from the platform and the compiled-in permission set. The dialog, fs
 * and opener plugins come from one make_file_plugins call over the permission set's file grants
 * and opener URL scope. The SQL plugin is built on the application folder and shares their
 * file-access scope. The returned order is the order the application adds them.
 */
#include "assembly/host_plugins.hpp"

#include "config/permissions/permission_set.hpp"
#include "core/ipc/page_scripts.hpp"
#include "core/plugins/file_plugins.hpp"
#include "core/sql/seating_migrations.hpp"
#include "core/sql/sql_plugin.hpp"

namespace quillane {

std::vector<std::shared_ptr<Plugin>> host_plugins(const HostPlatform& platform) {
  const PermissionSet permissions = build_permission_set();
  FilePluginParts parts;
  parts.folders = platform.folders;
  for (const auto& grant : permissions.file_access) parts.granted_files.push_back({grant.base_dir, grant.file});
  parts.opener_urls = permissions.opener_url_scope();
  parts.chooser = platform.chooser;
  parts.messages = platform.messages;
  parts.opener = platform.opener;
  parts.dialog_page_script = dialog_page_script();
  parts.link_click_script = link_click_script();
  FilePlugins files = make_file_plugins(std::move(parts));

  MigrationLists migrations;
  // seating_database is the only database given a migration list here.
  migrations.emplace(seating_database, seating_migrations());
  return {
      files.dialog,
      files.fs,
      files.opener,
      make_sql_plugin(BaseDirectories(platform.folders).application_folder(), std::move(migrations), {},
                      platform.statement_thread, files.scope),
  };
}

}  // namespace quillane
