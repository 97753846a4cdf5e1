/*
 * Tests that WorkerPool runs every queued task before its destructor returns, runs tasks on
 * separate threads at once, and keeps working after a task throws.
 */
#include "core/bridge/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace quillane {
namespace {

TEST(WorkerPool, RunsEveryQueuedTaskBeforeItIsDestroyed) {
  std::atomic<int> done = 0;
  {
    WorkerPool pool(3);
    // Leaving the block destroys the pool, which must drain all 1000 tasks before done is read.
    for (int i = 0; i < 1000; ++i) pool.post([&] { done.fetch_add(1); });
  }
  EXPECT_EQ(done.load(), 1000);
}

TEST(WorkerPool, RunsTasksConcurrently) {
  WorkerPool pool(2);
  // Each task waits for the other: with a single thread this would never finish.
  std::promise<void> first, second;
  auto first_seen = first.get_future().share();
  auto second_seen = second.get_future().share();
  std::promise<bool> result_a, result_b;
  pool.post([&] {
    first.set_value();
    // The ten-second bound turns a missing second thread into a false result rather than a hang.
    result_a.set_value(second_seen.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
  });
  pool.post([&] {
    second.set_value();
    result_b.set_value(first_seen.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
  });
  EXPECT_TRUE(result_a.get_future().get());
  EXPECT_TRUE(result_b.get_future().get());
}

TEST(WorkerPool, SurvivesATaskThatThrows) {
  // after is declared before the pool, so the pool joins its worker before the promise is
  // destroyed.
  std::promise<void> after;
  WorkerPool pool(1);
  pool.post([] { throw std::runtime_error("boom"); });
  pool.post([&] { after.set_value(); });
  // With one thread, the second task runs only if the worker survived the throw.
  EXPECT_EQ(after.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace quillane
