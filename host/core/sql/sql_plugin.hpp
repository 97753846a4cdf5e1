// The SQL service, plugin "sql": "load", "execute", "select" and "close" over
// SQLite, one connection per loaded database on its own connection worker,
// statements of one database run one at a time in arrival order. A load of a
// connection string that has a migration list applies it, until a run
// succeeds; a run the file refuses answers every later load of the string.
// "backup" writes a loaded database into a file chosen in a save dialog;
// "restore" writes a file picked in an open dialog into a loaded database
// that has a list. Both reach only those files of the file-access scope.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/bridge/plugin.hpp"
#include "core/plugins/file_access_scope.hpp"
#include "core/sql/connection_worker.hpp"
#include "core/sql/database_registry.hpp"
#include "core/sql/migration.hpp"
#include "core/sql/statement_thread.hpp"

namespace quillane {

class SqlPlugin final : public Plugin {
 public:
  // app_config_folder: where relative database names land; empty when the
  // system names none (every load then fails). files: the file-access scope
  // that bounds backup and restore; without one, both refuse every path.
  SqlPlugin(std::filesystem::path app_config_folder, MigrationLists lists, ConnectionTimings timings = {},
            StatementThread statement_thread = StatementThread::connection_worker,
            std::shared_ptr<const FileAccessScope> files = nullptr);
  ~SqlPlugin() override;  // NOLINT(bugprone-exception-escape): see the definition

  std::string_view name() const override { return "sql"; }
  bool has_command(std::string_view command) const override;
  // "load" runs here, on an async worker; every other command is taken by accept().
  CommandResponse run(std::string_view command, const CommandRequest& request) override;
  // "execute", "select", "backup", "restore" and "close" are queued on the database's worker as they arrive.
  bool accept(std::string_view command, CommandRequest& request,
              const std::function<void(CommandResponse)>& reply) override;
  // Stops a restore's reading, closes every open database and waits until all are closed.
  void on_exit() override;

 private:
  CommandResponse load(const CommandRequest& request);
  void statement(std::string_view command, CommandRequest& request, const std::function<void(CommandResponse)>& reply);
  void close(CommandRequest& request, const std::function<void(CommandResponse)>& reply);
  void backup(CommandRequest& request, const std::function<void(CommandResponse)>& reply);
  void restore(CommandRequest& request, const std::function<void(CommandResponse)>& reply);
  // The migrations of one connection string, and how far this run got with them.
  struct Migrations {
    enum class Stage { pending, applied, refused };
    MigrationList list;
    Stage stage = Stage::pending;
    std::string refusal;  // when refused: what every load of the string answers
  };
  // The refusal that stands for db, if any, under the lists lock.
  std::optional<std::string> standing_refusal(const std::string& db);
  // The file a path names when the scope holds it from a dialog of that kind;
  // otherwise read_file's refusal, "forbidden path: {path}".
  Outcome<AdmittedFile> picked(const std::string& path, FileAccessScope::Origin dialog) const;

  const std::filesystem::path folder_;
  const ConnectionTimings timings_;
  const StatementThread statement_thread_;
  std::mutex creation_mutex_;
  std::mutex lists_mutex_;  // held from looking at a list until its run ends
  std::map<std::string, Migrations, std::less<>> migrations_;
  // Every list as given, for the restores: a backup is checked against it and migrated by it.
  const MigrationLists restore_lists_;
  const std::shared_ptr<const FileAccessScope> files_;
  // Set at exit: a restore that is still reading its backup stops.
  const std::shared_ptr<std::atomic<bool>> exiting_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<AcquireWatchdog> watchdog_;
  DatabaseRegistry registry_;
};

std::shared_ptr<SqlPlugin> make_sql_plugin(std::filesystem::path app_config_folder, MigrationLists lists,
                                           ConnectionTimings timings = {},
                                           StatementThread statement_thread = StatementThread::connection_worker,
                                           std::shared_ptr<const FileAccessScope> files = nullptr);

}  // namespace quillane
