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
      // Its calls arrive on connection threads that may wait, so a statement
      // runs where it arrives when its connection is free.
      make_sql_plugin(environment.data_folder, {{seating_database, seating_migrations()}}, {},
                      StatementThread::arriving_when_free),
  };
}

}  // namespace quillane
