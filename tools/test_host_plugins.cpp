#include "test_host.hpp"

#include "config/configuration_record.hpp"
#include "config/file_services.hpp"
#include "core/sql/seating_migrations.hpp"
#include "core/sql/sql_plugin.hpp"

namespace quillane {

std::vector<std::shared_ptr<Plugin>> test_host_plugins(const TestHostEnvironment& environment) {
  // Only the application folder stands for a real one; the other base directories have no folder here.
  UserFolders folders;
  folders.identifier = application_identifier;
  folders.application = environment.data_folder;
  FilePlugins files = make_file_services(folders, environment.dialogs, environment.dialogs, environment.opener);
  return {
      files.dialog,
      files.fs,
      files.opener,
      make_sql_plugin(environment.data_folder, {{seating_database, seating_migrations()}}),
  };
}

}  // namespace quillane
