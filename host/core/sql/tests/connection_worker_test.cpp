/*
 * Tests of ConnectionWorker on a real file that SetUp creates in a temporary folder and TearDown
 * removes. Each test builds a worker with its own idle, lifetime and acquire timings, all sharing
 * one AcquireWatchdog; run sends a query through call and returns its answer. The cases cover
 * retiring idle and old connections but never one inside a transaction, acquire timeouts,
 * run_or_submit running on the caller's thread or queuing, and the order of work around close.
 */
#include "core/sql/connection_worker.hpp"

#include <future>
#include <thread>

#include "core/sql/tests/sql_fixture.hpp"

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

class ConnectionWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Connection::create_file(file).ok()); }
  void TearDown() override { std::filesystem::remove_all(root); }

  std::unique_ptr<ConnectionWorker> worker(ConnectionTimings timings) {
    return std::make_unique<ConnectionWorker>(ConnectionOptions{file, false}, timings, watchdog);
  }
  static CommandResponse run(ConnectionWorker& w, const std::string& query) {
    // The query is captured by value, so the closure does not depend on the caller's string.
    return w.call([query](Connection& c) { return c.execute(query, Json::array()); });
  }

  std::filesystem::path root = make_temp_folder();
  std::filesystem::path file = root / "w.db";
  std::shared_ptr<AcquireWatchdog> watchdog = std::make_shared<AcquireWatchdog>();
};

TEST_F(ConnectionWorkerTest, RetiresAnIdleConnectionButNotAnOpenTransaction) {
  auto w = worker({.idle_timeout = 50ms, .max_lifetime = 1h, .acquire_timeout = 30s});
  ASSERT_FALSE(run(*w, "CREATE TABLE t (x)").is_error());
  EXPECT_EQ(w->connections_opened(), 1);
  // 150ms is well past the 50ms idle time, so the first connection is retired and the BEGIN opens
  // a second.
  std::this_thread::sleep_for(150ms);
  ASSERT_FALSE(run(*w, "BEGIN").is_error());
  EXPECT_EQ(w->connections_opened(), 2);
  ASSERT_FALSE(run(*w, "INSERT INTO t VALUES (1)").is_error());
  std::this_thread::sleep_for(150ms);
  // The transaction stays open through two idle periods; a retired connection would have lost it,
  // and the count below would be 3.
  ASSERT_FALSE(run(*w, "COMMIT").is_error()) << "the transaction outlived the idle time";
  EXPECT_EQ(w->connections_opened(), 2);
}

TEST_F(ConnectionWorkerTest, RetiresAnOldConnectionOnceNoTransactionUsesIt) {
  // A lifetime of 0 makes each connection old as soon as it is used.
  auto w = worker({.idle_timeout = 1h, .max_lifetime = 0ms, .acquire_timeout = 30s});
  ASSERT_FALSE(run(*w, "CREATE TABLE t (x)").is_error());
  ASSERT_FALSE(run(*w, "BEGIN").is_error());
  ASSERT_FALSE(run(*w, "INSERT INTO t VALUES (1)").is_error());
  // CREATE's connection was retired; BEGIN's is kept through the INSERT because a transaction is
  // open on it.
  EXPECT_EQ(w->connections_opened(), 2);  // the BEGIN's connection is kept for the transaction
  ASSERT_FALSE(run(*w, "COMMIT").is_error());
  ASSERT_FALSE(run(*w, "SELECT 1").is_error());
  EXPECT_EQ(w->connections_opened(), 3);  // retired right after the COMMIT
  // A count of 1 shows the COMMIT reached the file before the connection was retired.
  EXPECT_EQ(RawDatabase(file).number("SELECT COUNT(*) FROM t"), 1);
}

TEST_F(ConnectionWorkerTest, WorkWaitingTooLongForABusyConnectionTimesOut) {
  auto w = worker({.idle_timeout = 1h, .max_lifetime = 1h, .acquire_timeout = 100ms});
  std::promise<void> release;
  auto released = release.get_future().share();
  std::promise<CommandResponse> slow_answer, waiting_answer;
  // Holds the only connection until release. The second job then waits longer than the 100ms
  // acquire time and gets the pool's error while this one is still blocked.
  w->submit([released](Connection&) {
              released.wait();
              return CommandResponse::ok("slow");
            },
            [&](CommandResponse r) { slow_answer.set_value(std::move(r)); });
  w->submit([](Connection&) { return CommandResponse::ok("ran"); },
            [&](CommandResponse r) { waiting_answer.set_value(std::move(r)); });
  auto waiting = waiting_answer.get_future();
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready) << "answered while the connection is still busy";
  EXPECT_EQ(waiting.get().error, "pool timed out while waiting for an open connection");
  release.set_value();
  EXPECT_EQ(slow_answer.get_future().get().json, "slow");
  // Once released, the worker takes new work again.
  EXPECT_EQ(run(*w, "SELECT 1").kind, CommandResponse::Kind::json);
}

TEST_F(ConnectionWorkerTest, RunsHereWhenTheConnectionIsFreeAndQueuesBehindBusyWork) {
  auto w = worker({.idle_timeout = 100ms, .max_lifetime = 1h, .acquire_timeout = 30s});
  const auto here = std::this_thread::get_id();
  std::thread::id ran_on;
  bool answered = false;
  // The connection is free here, so the closure runs on this thread and the answer is delivered
  // before run_or_submit returns.
  w->run_or_submit([&](Connection& c) {
                     ran_on = std::this_thread::get_id();
                     return c.execute("CREATE TABLE t (x)", Json::array());
                   },
                   [&](const CommandResponse& r) { answered = !r.is_error(); });
  EXPECT_TRUE(answered) << "answered before returning";
  EXPECT_EQ(ran_on, here);

  // Busy on the worker: the next one waits its turn there instead.
  std::promise<void> release;
  auto released = release.get_future().share();
  std::promise<CommandResponse> first, second;
  w->submit([released](Connection& c) {
              released.wait();
              return c.execute("INSERT INTO t VALUES (1)", Json::array());
            },
            [&](CommandResponse r) { first.set_value(std::move(r)); });
  // The worker is busy, so this is queued behind the first job and not run beside it.
  w->run_or_submit([&](Connection& c) {
                     ran_on = std::this_thread::get_id();
                     return c.execute("INSERT INTO t VALUES (2)", Json::array());
                   },
                   [&](CommandResponse r) { second.set_value(std::move(r)); });
  auto later = second.get_future();
  EXPECT_EQ(later.wait_for(50ms), std::future_status::timeout) << "ran beside the busy connection";
  release.set_value();
  EXPECT_FALSE(first.get_future().get().is_error());
  // json[1] being 2 is the test's check that the second insert ran after the first.
  EXPECT_EQ(later.get().json[1], 2) << "in the order sent";
  // It ran on the worker's thread, not on this one.
  EXPECT_NE(ran_on, here);

}

TEST_F(ConnectionWorkerTest, AConnectionOpenedOnTheCallersThreadIsStillRetiredWhenIdle) {
  auto w = worker({.idle_timeout = 100ms, .max_lifetime = 1h, .acquire_timeout = 30s});
  const auto log = std::filesystem::path(file.string() + "-wal");
  w->run_or_submit([](Connection& c) { return c.execute("CREATE TABLE t (x)", Json::array()); }, [](const CommandResponse&) {});
  EXPECT_TRUE(std::filesystem::exists(log)) << "the connection is open";
  // SQLite removes the write-ahead log when the last connection closes.
  for (int i = 0; i < 100 && std::filesystem::exists(log); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(std::filesystem::exists(log)) << "still open after the idle time";
  // The run on the caller's thread used the worker's own connection; it did not open another.
  EXPECT_EQ(w->connections_opened(), 1);
}

TEST_F(ConnectionWorkerTest, CloseWaitsForEarlierWorkAndRefusesLaterWork) {
  auto w = worker({});
  std::promise<CommandResponse> first, closed, later;
  w->submit([](Connection& c) { return c.execute("CREATE TABLE t (x)", Json::array()); },
            [&](CommandResponse r) { first.set_value(std::move(r)); });
  // Sent between two submits: the first finishes and close answers true, while later work is
  // refused with the closed-pool error.
  w->close([&](CommandResponse r) { closed.set_value(std::move(r)); });
  w->submit([](Connection& c) { return c.execute("SELECT 1", Json::array()); },
            [&](CommandResponse r) { later.set_value(std::move(r)); });
  EXPECT_FALSE(first.get_future().get().is_error());
  EXPECT_EQ(closed.get_future().get().json, true);
  EXPECT_EQ(later.get_future().get().error, "attempted to acquire a connection on a closed pool");
}

}  // namespace
}  // namespace quillane::testing
