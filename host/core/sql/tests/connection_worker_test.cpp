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
  std::this_thread::sleep_for(150ms);
  ASSERT_FALSE(run(*w, "BEGIN").is_error());
  EXPECT_EQ(w->connections_opened(), 2);
  ASSERT_FALSE(run(*w, "INSERT INTO t VALUES (1)").is_error());
  std::this_thread::sleep_for(150ms);
  ASSERT_FALSE(run(*w, "COMMIT").is_error()) << "the transaction outlived the idle time";
  EXPECT_EQ(w->connections_opened(), 2);
}

TEST_F(ConnectionWorkerTest, RetiresAnOldConnectionOnceNoTransactionUsesIt) {
  auto w = worker({.idle_timeout = 1h, .max_lifetime = 0ms, .acquire_timeout = 30s});
  ASSERT_FALSE(run(*w, "CREATE TABLE t (x)").is_error());
  ASSERT_FALSE(run(*w, "BEGIN").is_error());
  ASSERT_FALSE(run(*w, "INSERT INTO t VALUES (1)").is_error());
  EXPECT_EQ(w->connections_opened(), 2);  // the BEGIN's connection is kept for the transaction
  ASSERT_FALSE(run(*w, "COMMIT").is_error());
  ASSERT_FALSE(run(*w, "SELECT 1").is_error());
  EXPECT_EQ(w->connections_opened(), 3);  // retired right after the COMMIT
  EXPECT_EQ(RawDatabase(file).number("SELECT COUNT(*) FROM t"), 1);
}

TEST_F(ConnectionWorkerTest, WorkWaitingTooLongForABusyConnectionTimesOut) {
  auto w = worker({.idle_timeout = 1h, .max_lifetime = 1h, .acquire_timeout = 100ms});
  std::promise<void> release;
  auto released = release.get_future().share();
  std::promise<CommandResponse> slow_answer, waiting_answer;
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
  EXPECT_EQ(run(*w, "SELECT 1").kind, CommandResponse::Kind::json);
}

TEST_F(ConnectionWorkerTest, CloseWaitsForEarlierWorkAndRefusesLaterWork) {
  auto w = worker({});
  std::promise<CommandResponse> first, closed, later;
  w->submit([](Connection& c) { return c.execute("CREATE TABLE t (x)", Json::array()); },
            [&](CommandResponse r) { first.set_value(std::move(r)); });
  w->close([&](CommandResponse r) { closed.set_value(std::move(r)); });
  w->submit([](Connection& c) { return c.execute("SELECT 1", Json::array()); },
            [&](CommandResponse r) { later.set_value(std::move(r)); });
  EXPECT_FALSE(first.get_future().get().is_error());
  EXPECT_EQ(closed.get_future().get().json, true);
  EXPECT_EQ(later.get_future().get().error, "attempted to acquire a connection on a closed pool");
}

}  // namespace
}  // namespace quillane::testing
