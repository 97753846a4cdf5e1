// Answers "pool timed out while waiting for an open connection" for work that
// has waited too long behind a busy connection, while that connection is
// still running something else.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "core/sql/connection_job.hpp"

namespace quillane {

class AcquireWatchdog {
 public:
  AcquireWatchdog();
  ~AcquireWatchdog();
  AcquireWatchdog(const AcquireWatchdog&) = delete;
  AcquireWatchdog& operator=(const AcquireWatchdog&) = delete;

  // Jobs must come in order of their deadlines (every database waits equally long).
  void watch(const std::shared_ptr<ConnectionJob>& job);

 private:
  void loop();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::weak_ptr<ConnectionJob>> watched_;
  std::deque<ConnectionJob::Clock::time_point> deadlines_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace quillane
