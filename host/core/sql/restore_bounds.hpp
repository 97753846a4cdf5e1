// How long and how large the reading of a backup may get. A backup is a file
// from anywhere: its schema may hold whatever SQL a tool wrote into it, so
// the connections that read and check it are bounded in time and memory, and
// a closing program stops them at once.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace quillane {

struct RestoreBounds {
  // The whole reading and checking of one backup.
  std::chrono::milliseconds time;
  // Set when the program closes: the restore stops within a few statements' steps.
  std::shared_ptr<const std::atomic<bool>> stop;
};

// The bounds of one restore, laid on each connection it opens. It must
// outlive those connections.
class RestoreLimiter {
 public:
  // The most a single value of a backup may hold, and the most its checked
  // copy may grow to. A decade of one teacher's charts is about 160 MB, so the
  // copy leaves room for several times that: a real backup is never refused
  // for its size, while a file that is all rows still cannot take the host's
  // memory without bound.
  static constexpr int longest_value = 32 << 20;
  static constexpr long long largest_copy = 1LL << 30;

  explicit RestoreLimiter(const RestoreBounds& bounds);

  // For the connection that reads the file: a progress handler that ends the
  // running statement once the time is up or the program closes, and a cap on
  // the length of any value or statement; none of the file's triggers or views
  // ever runs, and its schema may call no function with side effects.
  void bound_reading(sqlite3* db);
  // For the private copy the rows are checked in: the same time and length
  // bounds, and a cap on its size.
  void bound_copy(sqlite3* db);

  bool stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }
  bool out_of_time() const { return std::chrono::steady_clock::now() >= deadline_; }

 private:
  static int on_progress(void* limiter);
  void bound(sqlite3* db);

  std::chrono::steady_clock::time_point deadline_;
  std::shared_ptr<const std::atomic<bool>> stop_;
};

}  // namespace quillane
