#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "core/sql/tests/sql_fixture.hpp"

namespace quillane::testing {
namespace {

class SqlConcurrencyTest : public SqlServiceTest {};

TEST_F(SqlConcurrencyTest, CommandsFromManyThreadsRunInArrivalOrder) {
  const std::string db = "sqlite:busy.db";
  ok(load(db));
  ok(execute("CREATE TABLE arrivals (id INTEGER PRIMARY KEY, seq INTEGER NOT NULL)", Json::array(), db));
  ok(load("sqlite:quiet.db"));

  constexpr int threads = 6;
  constexpr int per_thread = 600;
  constexpr int total = threads * per_thread;
  // The arrival order: one sender at a time, as on the event-loop thread.
  std::mutex arrival;
  int next_seq = 0;
  std::mutex answers_mutex;
  std::condition_variable all_answered;
  int answered = 0, failed = 0;
  std::vector<std::int64_t> insert_ids(total, -1);

  const auto sender = [&](int thread) {
    for (int i = 0; i < per_thread; ++i) {
      std::lock_guard order(arrival);
      const int seq = next_seq++;
      CommandRequest request;
      const bool is_insert = (seq + thread) % 3 != 0;
      request.name = is_insert ? "plugin:sql|execute" : "plugin:sql|select";
      request.args = {{"db", db},
                      {"query", is_insert ? "INSERT INTO arrivals (seq) VALUES ($1)" : "SELECT MAX(seq) AS m FROM arrivals"},
                      {"values", Json::array({seq})}};
      dispatcher->dispatch(std::move(request), [&, seq, is_insert](CommandResponse response) {
        std::lock_guard lock(answers_mutex);
        if (response.is_error()) {
          ++failed;
        } else if (is_insert) {
          insert_ids[seq] = response.json[1].get<std::int64_t>();
        }
        if (++answered == total) all_answered.notify_one();
      });
    }
  };
  std::vector<std::thread> senders;
  senders.reserve(threads);
  for (int t = 0; t < threads; ++t) senders.emplace_back(sender, t);
  // Another database keeps working meanwhile.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ok(select("SELECT 1 AS one", Json::array(), "sqlite:quiet.db"))[0]["one"], 1);
  for (auto& s : senders) s.join();
  {
    std::unique_lock lock(answers_mutex);
    ASSERT_TRUE(all_answered.wait_for(lock, std::chrono::seconds(60), [&] { return answered == total; }))
        << answered << " of " << total << " answered";
  }
  EXPECT_EQ(failed, 0);

  // Rows were inserted in the order the commands arrived, and each insert
  // answered its own row's id.
  const Json rows = ok(select("SELECT id, seq FROM arrivals ORDER BY id", Json::array(), db));
  std::int64_t last_seq = -1;
  for (const auto& row : rows) {
    const auto seq = row["seq"].get<std::int64_t>();
    EXPECT_LT(last_seq, seq);
    EXPECT_EQ(insert_ids[seq], row["id"].get<std::int64_t>()) << "seq " << seq;
    last_seq = seq;
  }
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(std::count_if(insert_ids.begin(), insert_ids.end(),
                                                                [](auto id) { return id >= 0; })));
}

// The window's calls arrive on its event-loop thread, which must not run a
// statement; the test host's may. The answer comes from the thread that ran
// the statement, so where it arrives tells where the statement ran.
TEST_F(SqlConcurrencyTest, StatementsRunOnTheConnectionsWorkerUnlessTheArrivingThreadMayWait) {
  struct Case {
    StatementThread setting;
    bool here;
  };
  for (const auto& [setting, here] : {Case{StatementThread::connection_worker, false},
                                      Case{StatementThread::arriving_when_free, true}}) {
    SCOPED_TRACE(here ? "arriving_when_free" : "connection_worker");
    auto service = make_sql_plugin(config_folder, {}, timings, setting);
    CommandRequest load_request;
    load_request.args = {{"db", "sqlite:threads.db"}};
    ASSERT_FALSE(service->run("load", load_request).is_error());
    const auto answered_here = [&](const std::string& command) {
      CommandRequest request;
      request.args = {{"db", "sqlite:threads.db"}, {"query", "SELECT 1 AS one"}, {"values", Json::array()}};
      std::promise<std::thread::id> answered_on;
      EXPECT_TRUE(service->accept(command, request, [&](const CommandResponse& response) {
        EXPECT_FALSE(response.is_error()) << response.error;
        answered_on.set_value(std::this_thread::get_id());
      }));
      return answered_on.get_future().get() == std::this_thread::get_id();
    };
    if (here) {
      // The worker answers the load before it marks the connection free, so
      // the first statements may still find it busy and queue; once one has
      // run here, the connection is free whenever the next one arrives.
      bool settled = false;
      for (int attempt = 0; attempt < 10000 && !settled; ++attempt) settled = answered_here("select");
      ASSERT_TRUE(settled);
    }
    for (const std::string command : {"execute", "select"}) EXPECT_EQ(answered_here(command), here) << command;
    service->on_exit();
  }
}

}  // namespace
}  // namespace quillane::testing
