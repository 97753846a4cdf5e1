#include "test_host.hpp"

#include "config/permissions/file_service_grants.hpp"
#include "core/ipc/page_scripts.hpp"
#include "core/plugins/file_plugins.hpp"
#include "core/sql/seating_migrations.hpp"
#include "core/sql/sql_plugin.hpp"

namespace quillane {

std::vector<std::shared_ptr<Plugin>> test_host_plugins(const TestHostEnvironment& environment) {
  // Only the application folder stands for a real one; the other base directories have no folder here.
  FilePluginParts parts;
  parts.folders.application = environment.data_folder;
  apply_permission_grants(build_permission_set(), parts);
  parts.chooser = environment.dialogs;
  parts.messages = environment.dialogs;
  parts.opener = environment.opener;
  parts.dialog_page_script = dialog_page_script();
  parts.link_click_script = link_click_script();
  FilePlugins files = make_file_plugins(std::move(parts));
  return {
      files.dialog,
      files.fs,
      files.opener,
      make_sql_plugin(environment.data_folder, {{seating_database, seating_migrations()}}),
  };
}

}  // namespace quillane
