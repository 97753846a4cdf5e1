#include "host_plugins.hpp"

#include "core/sql/seating_migrations.hpp"
#include "core/sql/sql_plugin.hpp"

namespace quillane {

void add_host_plugins(AppBuilder& builder, const HostFolders& folders) {
  MigrationLists migrations;
  migrations.emplace(seating_database, seating_migrations());
  builder.plugin(make_sql_plugin(folders.app_config, std::move(migrations)));
}

}  // namespace quillane
