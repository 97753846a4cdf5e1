/*
 * Routes the "sql" plugin's commands: run() answers "load" directly, while accept() takes the
 * other five and answers through a reply callback, possibly later from a worker. load resolves the
 * connection string and creates an empty file under creation_mutex_. It then opens a
 * ConnectionWorker and applies that string's migration list under lists_mutex_. Only then does it
 * put the worker into registry_, replacing any earlier one. Statements, backup, restore and a
 * named close look the worker up in registry_ and queue work on it, answering "not loaded" when it
 * is absent. migrations_ keeps each string's stage across loads, restore_lists_ keeps the lists
 * unchanged for restores, and exiting_ is shared with running restores so on_exit can stop them
 * before closing every worker.
 */
#include "core/sql/sql_plugin.hpp"

#include <atomic>
#include <future>

#include "core/bridge/arguments.hpp"
#include "core/bridge/utf8.hpp"
#include "core/plugins/canonical_path.hpp"
#include "core/sql/backup_restore.hpp"
#include "core/sql/connection_target.hpp"
#include "core/sql/migration_runner.hpp"
#include "core/sql/sql_texts.hpp"

namespace quillane {
// lists is moved into restore_lists_ first, and the body then copies each list into migrations_ at
// stage pending, so the two maps start equal but only migrations_ tracks progress. watchdog_ is
// made once here and handed to every worker this plugin creates.
SqlPlugin::SqlPlugin(std::filesystem::path app_config_folder, MigrationLists lists, ConnectionTimings timings,
                     StatementThread statement_thread, std::shared_ptr<const FileAccessScope> files)
    : folder_(std::move(app_config_folder)),
      timings_(timings),
      statement_thread_(statement_thread),
      restore_lists_(std::move(lists)),
      files_(std::move(files)),
      watchdog_(std::make_shared<AcquireWatchdog>()) {
  for (const auto& [db, list] : restore_lists_) migrations_[db].list = list;
}

// NOLINTNEXTLINE(bugprone-exception-escape): a close that throws at teardown has no caller to tell; terminating is right.
SqlPlugin::~SqlPlugin() { on_exit(); }

// Must name the same six commands that run() and accept() handle: run() answers only "load", and
// accept() answers the other five.
bool SqlPlugin::has_command(std::string_view command) const {
  return command == "load" || command == "execute" || command == "select" || command == "close" ||
         command == "backup" || command == "restore";
}

CommandResponse SqlPlugin::run(std::string_view command, const CommandRequest& request) {
  if (command == "load") return load(request);
  return CommandResponse::fail("Command " + to_valid_utf8(command) + " not found");
}

// Returns false for "load" and unknown names. On every true return, reply has been passed on: the
// handler answers through it at once on a bad argument, or later from the worker.
bool SqlPlugin::accept(std::string_view command, CommandRequest& request,
                       const std::function<void(CommandResponse)>& reply) {
  if (command == "execute" || command == "select") {
    statement(command, request, reply);
    return true;
  }
  if (command == "close") {
    close(request, reply);
    return true;
  }
  if (command == "backup") {
    backup(request, reply);
    return true;
  }
  if (command == "restore") {
    restore(request, reply);
    return true;
  }
  return false;
}

// Answers a copy, so the lock is released before the caller uses the text. A string with no list,
// or whose list is pending or applied, gives nullopt.
std::optional<std::string> SqlPlugin::standing_refusal(const std::string& db) {
  std::lock_guard lists_lock(lists_mutex_);
  const auto it = migrations_.find(db);
  if (it == migrations_.end() || it->second.stage != Migrations::Stage::refused) return std::nullopt;
  return it->second.refusal;
}

// Steps run in order: arguments, connection target, standing refusal, file creation, opening,
// migration, registration. Nothing is registered until every earlier step succeeds, so a failed
// load leaves any worker already registered for the string in place.
CommandResponse SqlPlugin::load(const CommandRequest& request) {
  Arguments args("load", request.args);
  const auto db = args.required_string("db");
  if (args.failed()) return CommandResponse::fail(args.error());

  const auto target = resolve_connection_target(*db, folder_);
  if (!target) return CommandResponse::fail(target.failure());
  // A file its migrations refused is neither opened again nor written: an
  // older program must not edit a newer program's data.
  if (auto refusal = standing_refusal(*db)) return CommandResponse::fail(std::move(*refusal));

  {
    // One creation at a time: a second load of a new file must find it made,
    // not switch its journal mode while the first one migrates it.
    std::lock_guard creating(creation_mutex_);
    // A file of no bytes holds no database yet, whatever left it there.
    std::error_code error;
    // error covers a missing file: file_size fails, so the first load creates it. An existing
    // empty file takes the same path, while a file of 4096 bytes is left for SQLite to open.
    const auto size = std::filesystem::file_size(target->file, error);
    if (error || size == 0) {
      if (auto created = Connection::create_file(target->file); !created)
        return CommandResponse::fail(std::move(created).failure());
    }
  }

  // Built after creation_mutex_ is released, so opening one file does not hold up the creation of
  // another.
  auto worker = std::make_unique<ConnectionWorker>(*target, timings_, watchdog_);
  // Opens the connection now, so a file SQLite cannot open fails the load.
  if (auto opened = worker->call([](Connection&) { return CommandResponse::ok(nullptr); }); opened.is_error())
    return opened;

  {
    // lists_mutex_ is held through the whole migration run. A second load of the same string waits
    // here, then finds the stage applied or refused instead of running the list again.
    std::lock_guard lists_lock(lists_mutex_);
    const auto it = migrations_.find(*db);
    // No entry means the string has no list, so nothing is migrated. Applied means an earlier load
    // already succeeded. Pending runs the list, and refused is answered just below.
    if (it != migrations_.end() && it->second.stage != Migrations::Stage::applied) {
      auto& migrations = it->second;
      // Refused by a load that ran while this one opened the file.
      if (migrations.stage == Migrations::Stage::refused) return CommandResponse::fail(migrations.refusal);
      // Shared with the work so the lambda can report the kind of stop, since call() returns only
      // a CommandResponse.
      auto refused = std::make_shared<std::atomic<bool>>(false);
      auto migrated = worker->call([list = migrations.list, refused](Connection& connection) {
        auto applied = apply_migrations(connection.handle(), list);
        if (applied) return CommandResponse::ok(nullptr);
        *refused = applied.error().kind == MigrationStop::Kind::refused;
        return CommandResponse::fail(std::move(applied).error().text);
      });
      if (migrated.is_error()) {
        // A failure leaves the list for the next load: space freed or a lock
        // gone is then enough, without a restart.
        if (*refused) {
          migrations.stage = Migrations::Stage::refused;
          migrations.refusal = migrated.error;
        }
        return migrated;
      }
      // Set only after success, so later loads of the string skip the list, even through a new
      // worker.
      migrations.stage = Migrations::Stage::applied;
    }
  }

  // The replaced database finishes what was sent to it, then closes, outside the lock.
  std::unique_ptr<ConnectionWorker> replaced = registry_.replace(*db, std::move(worker));
  replaced.reset();
  // The answer is the connection string as the page gave it, not the resolved file.
  return CommandResponse::ok(*db);
}

void SqlPlugin::statement(std::string_view command, CommandRequest& request,
                          const std::function<void(CommandResponse)>& reply) {
  Arguments args(command, request.args);
  auto db = args.required_string("db");
  auto query = args.required_string("query");
  args.required_array("values");
  if (args.failed()) {
    reply(CommandResponse::fail(args.error()));
    return;
  }
  const bool is_select = command == "select";
  // Moved out of the request, which is why request is not const here.
  Json values = std::move(request.args["values"]);
  // Everything the work needs is moved into the lambda, so once queued it no longer depends on
  // request; leading is used only by select.
  ConnectionWorker::Work work = [is_select, query = std::move(*query), values = std::move(values),
                                  leading = std::move(request.leading)](Connection& connection) mutable {
    return is_select ? connection.select(query, values, std::move(leading)) : connection.execute(query, values);
  };
  const bool found = registry_.use(*db, [&](ConnectionWorker& worker) {
    // StatementThread::arriving_when_free chooses run_or_submit; the default, connection_worker,
    // always submits to the worker.
    if (statement_thread_ == StatementThread::arriving_when_free)
      worker.run_or_submit(std::move(work), reply);
    else
      worker.submit(std::move(work), reply);
  });
  // found is false only when no worker is registered for db.
  if (!found) reply(CommandResponse::fail(sql_texts::not_loaded(*db)));
}

void SqlPlugin::close(CommandRequest& request, const std::function<void(CommandResponse)>& reply) {
  Arguments args("close", request.args);
  const auto db = args.optional_string("db");
  if (args.failed()) {
    reply(CommandResponse::fail(args.error()));
    return;
  }
  // A named database is closed alone and answers through its worker; a name with no worker gets
  // the not-loaded text.
  if (db) {
    if (!registry_.use(*db, [&](ConnectionWorker& worker) { worker.close(reply); }))
      reply(CommandResponse::fail(sql_texts::not_loaded(*db)));
    return;
  }
  // Answers true once every database is closed; the extra count keeps the
  // answer back until all closes were sent.
  struct Pending {
    // Worked case with two open databases: the count goes from 1 to 3 after the two fetch_adds.
    // The callbacks bring it back to 1, in any order, possibly before use_all returns. The final
    // done() then takes it to 0 and replies. With none open, that final done() goes from 1 to 0
    // and answers true at once.
    std::atomic<std::size_t> left{1};
    std::function<void(CommandResponse)> reply;
    void done() {
      if (left.fetch_sub(1) == 1) reply(CommandResponse::ok(true));
    }
  };
  // Held by shared_ptr because each close callback keeps it alive after this function returns.
  auto pending = std::make_shared<Pending>();
  pending->reply = reply;
  registry_.use_all([&](ConnectionWorker& worker) {
    pending->left.fetch_add(1);
    worker.close([pending](const CommandResponse&) { pending->done(); });
  });
  pending->done();
}

// Every failure gives the same forbidden-path text, whether no scope was given, the path has no
// canonical form, or the scope does not admit it. The reply therefore tells nothing of which check
// failed.
Outcome<AdmittedFile> SqlPlugin::picked(const std::string& path, FileAccessScope::Origin dialog) const {
  const auto refused = [&] { return Failure{sql_texts::forbidden_path_prefix + path}; };
  if (!files_) return refused();
  const auto canonical = canonical_path(std::filesystem::path(path));
  if (!canonical) return refused();
  // A path is admitted only for the dialog kind asked for: backup asks for a save-dialog path,
  // restore for an open-dialog one.
  auto admitted =
      dialog == FileAccessScope::Origin::save_dialog ? files_->admit_saved(*canonical) : files_->admit_opened(*canonical);
  if (!admitted) return refused();
  return std::move(*admitted);
}

void SqlPlugin::backup(CommandRequest& request, const std::function<void(CommandResponse)>& reply) {
  Arguments args("backup", request.args);
  const auto db = args.required_string("db");
  const auto path = args.required_string("path");
  if (args.failed()) {
    reply(CommandResponse::fail(args.error()));
    return;
  }
  auto destination = picked(*path, FileAccessScope::Origin::save_dialog);
  if (!destination) {
    reply(CommandResponse::fail(std::move(destination).failure()));
    return;
  }
  // The admitted file is moved into the work; shown keeps the path exactly as the page sent it.
  const bool found = registry_.use(*db, [&](ConnectionWorker& worker) {
    worker.submit(
        [destination = std::move(*destination), shown = std::filesystem::path(*path)](Connection& connection) {
          auto written = write_backup(connection.handle(), destination, shown);
          return written ? CommandResponse::ok(true) : CommandResponse::fail(std::move(written).failure());
        },
        reply);
  });
  if (!found) reply(CommandResponse::fail(sql_texts::not_loaded(*db)));
}

void SqlPlugin::restore(CommandRequest& request, const std::function<void(CommandResponse)>& reply) {
  Arguments args("restore", request.args);
  const auto db = args.required_string("db");
  const auto path = args.required_string("path");
  if (args.failed()) {
    reply(CommandResponse::fail(args.error()));
    return;
  }
  // A database without a list in restore_lists_ cannot be restored, since the backup is checked
  // and migrated by that list. This is checked before the path is looked at.
  const auto list = restore_lists_.find(*db);
  if (list == restore_lists_.end()) {
    reply(CommandResponse::fail("database " + to_valid_utf8(*db) + " has no migrations to check a backup against"));
    return;
  }
  // Refused before anything is read: the answer then tells nothing of what lies there.
  auto source = picked(*path, FileAccessScope::Origin::open_dialog);
  if (!source) {
    reply(CommandResponse::fail(std::move(source).failure()));
    return;
  }
  const bool found = registry_.use(*db, [&](ConnectionWorker& worker) {
    // The list is copied from restore_lists_, which never changes. bounds carries the time limit
    // and the shared exiting_ flag that on_exit sets.
    worker.submit(
        [source = std::move(*source), migrations = list->second,
         bounds = RestoreBounds{timings_.restore_time, exiting_}](Connection& connection) {
          auto restored = restore_backup(connection.handle(), source, migrations, bounds);
          return restored ? CommandResponse::ok(true) : CommandResponse::fail(std::move(restored).failure());
        },
        reply);
  });
  if (!found) reply(CommandResponse::fail(sql_texts::not_loaded(*db)));
}

void SqlPlugin::on_exit() {
  // Set first, so a restore that is still reading stops instead of holding up the close below.
  exiting_->store(true);
  std::promise<void> closed;
  CommandRequest request;
  request.name = "plugin:sql|close";
  // The request has no "db" argument, so close() closes every database. Pending replies once, so
  // the promise is set exactly once.
  close(request, [&](const CommandResponse&) { closed.set_value(); });
  closed.get_future().wait();
}

// Builds the plugin with shared ownership; the defaults match the constructor's.
std::shared_ptr<SqlPlugin> make_sql_plugin(std::filesystem::path app_config_folder, MigrationLists lists,
                                           ConnectionTimings timings, StatementThread statement_thread,
                                           std::shared_ptr<const FileAccessScope> files) {
  return std::make_shared<SqlPlugin>(std::move(app_config_folder), std::move(lists), timings, statement_thread,
                                     std::move(files));
}

}  // namespace quillane
