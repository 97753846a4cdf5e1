// A temporary application folder per test, the SQL service behind a real
// dispatcher, and helpers that read the database file directly.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/bridge/dispatcher.hpp"
#include "core/plugins/file_access_scope.hpp"
#include "core/sql/seating_migrations.hpp"
#include "core/sql/sql_plugin.hpp"

namespace quillane::testing {

inline std::filesystem::path make_temp_folder() {
  std::random_device random;
  auto folder = std::filesystem::temp_directory_path() / ("quillane-sql-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  return folder;
}

// Opens a file directly, beside the service, to look at or prepare it.
class RawDatabase {
 public:
  explicit RawDatabase(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << file;
  }
  ~RawDatabase() { sqlite3_close(db_); }
  void exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) ADD_FAILURE() << sql << ": " << message;
    sqlite3_free(message);
  }
  // The first column of the first row as text ("" when there is none).
  std::string text(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return value;
    }
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return value;
  }
  long long number(const std::string& sql) { return std::stoll(text(sql)); }
  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class SqlServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override {
    stop();
    std::filesystem::remove_all(root);
  }

  // A fresh process as far as the service is concerned: new plugin, new lists.
  void start(MigrationLists lists = {{seating_database, seating_migrations()}}) {
    plugin = make_sql_plugin(config_folder, std::move(lists), timings, StatementThread::connection_worker, files);
    dispatcher = std::make_unique<Dispatcher>(std::vector<std::shared_ptr<Plugin>>{plugin}, nullptr,
                                              std::make_shared<WorkerPool>(4));
  }
  void stop() {
    dispatcher.reset();
    if (plugin) plugin->on_exit();
    plugin.reset();
  }
  void restart(MigrationLists lists = {{seating_database, seating_migrations()}}) {
    stop();
    start(std::move(lists));
  }

  CommandResponse call(const std::string& command, Json args) {
    CommandRequest request;
    request.name = "plugin:sql|" + command;
    request.args = std::move(args);
    return dispatcher->call(std::move(request));
  }
  CommandResponse load(const std::string& db = seating_database) { return call("load", {{"db", db}}); }
  CommandResponse execute(const std::string& query, Json values = Json::array(),
                          const std::string& db = seating_database) {
    return call("execute", {{"db", db}, {"query", query}, {"values", std::move(values)}});
  }
  CommandResponse select(const std::string& query, Json values = Json::array(),
                         const std::string& db = seating_database) {
    return call("select", {{"db", db}, {"query", query}, {"values", std::move(values)}});
  }
  // Answers the JSON of a call that must succeed.
  static Json ok(const CommandResponse& response) {
    EXPECT_FALSE(response.is_error()) << response.error;
    if (response.kind == CommandResponse::Kind::json_text) return Json::parse(response.bytes);
    return response.json;
  }
  static std::string failure(const CommandResponse& response) {
    EXPECT_TRUE(response.is_error()) << "expected a failure, got " << response.json.dump();
    return response.error;
  }

  std::filesystem::path root = make_temp_folder();
  std::filesystem::path config_folder = root / "config" / "com.quillane.app";
  std::filesystem::path seating_file = config_folder / "seating.db";
  ConnectionTimings timings;
  // What backup and restore may reach: a test adds picks as the dialogs do.
  std::shared_ptr<FileAccessScope> files = std::make_shared<FileAccessScope>();
  std::shared_ptr<SqlPlugin> plugin;
  std::unique_ptr<Dispatcher> dispatcher;
};

}  // namespace quillane::testing
