/*
 * Registers the host's plugins on the builder. The dialog, file-system and opener services are
 * made from the platform's folders, chooser, messages and opener. It then adds an SQL plugin
 * rooted in the application folder and given the seating database's migration list.
 */
#include "host_plugins.hpp"

#include "config/file_services.hpp"
#include "core/sql/seating_migrations.hpp"
#include "core/sql/sql_plugin.hpp"

namespace quillane {

void add_host_plugins(AppBuilder& builder, const HostPlatform& platform) {
  FilePlugins files = make_file_services(platform.folders, platform.chooser, platform.messages, platform.opener);
  builder.plugin(files.dialog);
  builder.plugin(files.fs);
  builder.plugin(files.opener);

  MigrationLists migrations;
  migrations.emplace(seating_database, seating_migrations());
  builder.plugin(make_sql_plugin(BaseDirectories(platform.folders).application_folder(), std::move(migrations)));
}

}  // namespace quillane
