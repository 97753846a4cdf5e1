#include "host_plugins.hpp"

#include "config/permissions/file_service_grants.hpp"
#include "core/ipc/page_scripts.hpp"
#include "core/plugins/file_plugins.hpp"
#include "core/sql/seating_migrations.hpp"
#include "core/sql/sql_plugin.hpp"

namespace quillane {

void add_host_plugins(AppBuilder& builder, const HostPlatform& platform) {
  FilePluginParts parts;
  parts.folders = platform.folders;
  apply_permission_grants(build_permission_set(), parts);
  parts.chooser = platform.chooser;
  parts.messages = platform.messages;
  parts.opener = platform.opener;
  parts.dialog_page_script = dialog_page_script();
  parts.link_click_script = link_click_script();
  FilePlugins files = make_file_plugins(std::move(parts));
  builder.plugin(files.dialog);
  builder.plugin(files.fs);
  builder.plugin(files.opener);

  MigrationLists migrations;
  migrations.emplace(seating_database, seating_migrations());
  builder.plugin(make_sql_plugin(BaseDirectories(platform.folders).application_folder(), std::move(migrations)));
}

}  // namespace quillane
