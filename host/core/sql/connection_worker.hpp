// The connection worker: one thread that owns one database's connection and
// runs the work sent to it one piece at a time, in the order it was sent.
// A transaction left open by one piece of work stays open for the next.
//
// The connection is opened on demand and retired (closed, to be opened again
// by the next work) after the idle time without use, or once it has lived the
// lifetime and no statement or transaction uses it. Work that waits longer
// than the acquire time-out for a busy connection is answered with the time-out
// text. After close(), work is answered with the closed-pool text.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/sql/acquire_watchdog.hpp"
#include "core/sql/connection.hpp"
#include "core/sql/connection_job.hpp"

namespace quillane {

struct ConnectionTimings {
  std::chrono::milliseconds idle_timeout = std::chrono::seconds(600);
  std::chrono::milliseconds max_lifetime = std::chrono::seconds(1800);
  std::chrono::milliseconds acquire_timeout = std::chrono::seconds(30);
  // The reading and checking of one backup to restore: far above what a
  // school's backup takes, below the acquire time-out of the commands behind it.
  std::chrono::milliseconds restore_time = std::chrono::seconds(20);
};

class ConnectionWorker {
 public:
  using Work = std::function<CommandResponse(Connection&)>;
  using Reply = std::function<void(CommandResponse)>;

  ConnectionWorker(ConnectionOptions options, ConnectionTimings timings, std::shared_ptr<AcquireWatchdog> watchdog);
  // Runs the work already sent, closes the connection and joins the thread.
  ~ConnectionWorker();
  ConnectionWorker(const ConnectionWorker&) = delete;
  ConnectionWorker& operator=(const ConnectionWorker&) = delete;

  // Sends work; reply is called exactly once, from the worker or from here.
  void submit(Work work, Reply reply);
  // Runs work here, on the calling thread, when the connection is free and no
  // work waits for it, and answers before returning: a short statement then
  // costs no hand-off to the worker and back. Otherwise the same as submit.
  // Only for callers whose thread may wait as long as the statement takes.
  void run_or_submit(Work work, Reply reply);
  // Runs work and waits for its answer.
  CommandResponse call(Work work);
  // Closes the connection after the work sent before; reply (true) once it is closed.
  void close(Reply reply);

  // How many times a connection was opened; for tests of retirement.
  int connections_opened() const;

 private:
  void loop();
  // Runs one job with the connection; the caller holds busy_.
  void run_job(ConnectionJob& job);
  // Opens the connection if there is none, or replaces one that fails its
  // test. Fails with the text of why no connection could be had.
  Outcome<> ensure_connection();
  void retire();

  const ConnectionOptions options_;
  const ConnectionTimings timings_;
  const std::shared_ptr<AcquireWatchdog> watchdog_;

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::shared_ptr<ConnectionJob>> queue_;
  std::atomic<std::size_t> queued_ = 0;  // queue_.size(), readable without the lock
  bool closed_ = false;  // close() was called: no new work is taken
  bool busy_ = false;    // a job is running, on the worker or on a caller's thread
  bool stopping_ = false;
  int opened_ = 0;

  // Touched only by the thread that set busy_ (the worker, or run_or_submit's caller).
  std::unique_ptr<Connection> connection_;
  std::chrono::steady_clock::time_point opened_at_;
  std::chrono::steady_clock::time_point last_used_;

  std::thread thread_;
};

}  // namespace quillane
