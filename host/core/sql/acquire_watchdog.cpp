/*
 * One thread sleeps until the earliest deadline of the jobs that watch queued, then abandons each
 * job still alive with the pool timeout text; jobs are held weakly, so one already gone is
 * dropped.
 */
#include "core/sql/acquire_watchdog.hpp"

#include "core/sql/sql_texts.hpp"

namespace quillane {

AcquireWatchdog::AcquireWatchdog() : thread_([this] { loop(); }) {}

AcquireWatchdog::~AcquireWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void AcquireWatchdog::watch(const std::shared_ptr<ConnectionJob>& job) {
  bool was_empty;
  {
    std::lock_guard lock(mutex_);
    was_empty = watched_.empty();
    watched_.push_back(job);
    deadlines_.push_back(job->deadline);
  }
  // With a job already queued, the thread is waiting on an earlier deadline, so only the first job
  // needs to wake it.
  if (was_empty) changed_.notify_one();
}

void AcquireWatchdog::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (watched_.empty()) {
      changed_.wait(lock);
      continue;
    }
    if (ConnectionJob::Clock::now() < deadlines_.front()) {
      changed_.wait_until(lock, deadlines_.front());
      continue;
    }
    std::shared_ptr<ConnectionJob> job = watched_.front().lock();
    watched_.pop_front();
    deadlines_.pop_front();
    if (!job) continue;
    // abandon runs without the lock, so watch is not held up meanwhile.
    lock.unlock();
    job->abandon(sql_texts::pool_timed_out);
    job.reset();
    lock.lock();
  }
}

}  // namespace quillane
