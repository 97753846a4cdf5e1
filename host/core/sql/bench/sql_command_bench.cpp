// The SQL service's own cost per command: a point select by id and an insert
// sent through the dispatcher, against the same statements run with raw
// sqlite3 prepare/step on a second connection to the same file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <stdexcept>

#include "core/bridge/dispatcher.hpp"
#include "core/sql/sql_plugin.hpp"

namespace quillane {
namespace {

constexpr int row_count = 10000;
constexpr char db_name[] = "sqlite:bench.db";
constexpr char select_by_id[] = "SELECT id, name, score FROM items WHERE id = $1";
constexpr char insert_item[] = "INSERT INTO items (name, score) VALUES ($1, $2)";

// One service with a filled table, shared by every benchmark of the run.
struct Bench {
  std::filesystem::path folder;
  std::shared_ptr<SqlPlugin> plugin;
  std::unique_ptr<Dispatcher> dispatcher;
  sqlite3* raw = nullptr;

  Bench() {
    folder = std::filesystem::temp_directory_path() / ("quillane-bench-" + std::to_string(std::random_device{}()));
    plugin = make_sql_plugin(folder, {});
    dispatcher = std::make_unique<Dispatcher>(std::vector<std::shared_ptr<Plugin>>{plugin}, nullptr,
                                              std::make_shared<WorkerPool>());
    expect(call("load", {{"db", db_name}}));
    // Both sides skip the sync per commit, so the figures show code, not the disk.
    expect(execute("PRAGMA synchronous = NORMAL", Json::array()));
    expect(execute("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT NOT NULL, score REAL)", Json::array()));
    expect(execute("BEGIN", Json::array()));
    for (int i = 0; i < row_count; ++i) expect(execute(insert_item, {"学生" + std::to_string(i), i * 0.5}));
    expect(execute("COMMIT", Json::array()));
    if (sqlite3_open_v2((folder / "bench.db").c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error("cannot open the bench file");
    sqlite3_exec(raw, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  }
  ~Bench() {
    sqlite3_close(raw);
    dispatcher.reset();
    plugin->on_exit();
    plugin.reset();
    std::filesystem::remove_all(folder);
  }

  static void expect(const CommandResponse& response) {
    if (response.is_error()) throw std::runtime_error(response.error);
  }
  CommandResponse call(const char* command, Json args) {
    CommandRequest request;
    request.name = std::string("plugin:sql|") + command;
    request.args = std::move(args);
    return dispatcher->call(std::move(request));
  }
  CommandResponse execute(const char* query, Json values) {
    return call("execute", {{"db", db_name}, {"query", query}, {"values", std::move(values)}});
  }
  CommandResponse select(const char* query, Json values) {
    return call("select", {{"db", db_name}, {"query", query}, {"values", std::move(values)}});
  }
};

Bench& bench() {
  static Bench instance;
  return instance;
}

void ServiceSelectById(benchmark::State& state) {
  auto& b = bench();
  int i = 0;
  for (auto _ : state) {
    auto response = b.select(select_by_id, {i++ % row_count + 1});
    if (response.is_error()) state.SkipWithError(response.error.c_str());
    benchmark::DoNotOptimize(response);
  }
}

void RawSelectById(benchmark::State& state) {
  auto& b = bench();
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v3(b.raw, select_by_id, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  int i = 0;
  for (auto _ : state) {
    sqlite3_bind_double(statement, 1, i++ % row_count + 1);
    if (sqlite3_step(statement) != SQLITE_ROW) state.SkipWithError(sqlite3_errmsg(b.raw));
    benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
    benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
    benchmark::DoNotOptimize(sqlite3_column_double(statement, 2));
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
}

void ServiceInsert(benchmark::State& state) {
  auto& b = bench();
  int i = 0;
  for (auto _ : state) {
    auto response = b.execute(insert_item, {"新同学", i++ * 0.25});
    if (response.is_error()) state.SkipWithError(response.error.c_str());
    benchmark::DoNotOptimize(response);
  }
}

void RawInsert(benchmark::State& state) {
  auto& b = bench();
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v3(b.raw, insert_item, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  int i = 0;
  for (auto _ : state) {
    sqlite3_bind_text(statement, 1, "新同学", -1, SQLITE_STATIC);
    sqlite3_bind_double(statement, 2, i++ * 0.25);
    if (sqlite3_step(statement) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(b.raw));
    benchmark::DoNotOptimize(sqlite3_last_insert_rowid(b.raw));
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
}

// The bare hand-off to a connection worker and back, with no statement: the
// part of a command's time that is two threads waking each other.
void WorkerRoundTrip(benchmark::State& state) {
  auto& b = bench();
  ConnectionWorker worker({b.folder / "bench.db", false}, {}, nullptr);
  for (auto _ : state) {
    auto response = worker.call([](Connection&) { return CommandResponse::ok(nullptr); });
    benchmark::DoNotOptimize(response);
  }
}

// Wall time is the cost a waiting caller sees; CPU time counts every thread of
// the process, so it includes the connection worker's share.
BENCHMARK(WorkerRoundTrip)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(RawSelectById)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ServiceSelectById)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(RawInsert)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ServiceInsert)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace quillane

BENCHMARK_MAIN();
