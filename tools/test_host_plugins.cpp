#include "test_host.hpp"

#include "core/sql/seating_migrations.hpp"
#include "core/sql/sql_plugin.hpp"

namespace quillane {

std::vector<std::shared_ptr<Plugin>> test_host_plugins(const TestHostEnvironment& environment) {
  return {
      make_sql_plugin(environment.data_folder, {{seating_database, seating_migrations()}}),
  };
}

}  // namespace quillane
