#include "core/sql/connection_worker.hpp"

#include <future>
#include <thread>

#include "core/sql/sql_texts.hpp"

namespace quillane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto spin_before_sleep = std::chrono::milliseconds(1);
constexpr auto test_after_idle = std::chrono::seconds(1);

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

ConnectionWorker::ConnectionWorker(ConnectionOptions options, ConnectionTimings timings,
                                   std::shared_ptr<AcquireWatchdog> watchdog)
    : options_(std::move(options)), timings_(timings), watchdog_(std::move(watchdog)), thread_([this] { loop(); }) {}

ConnectionWorker::~ConnectionWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_one();
  thread_.join();
}

void ConnectionWorker::submit(Work work, Reply reply) {
  // Not make_shared: the watchdog's weak reference must not keep the job's memory.
  std::shared_ptr<ConnectionJob> job(new ConnectionJob);
  job->work = std::move(work);
  job->reply = std::move(reply);
  job->deadline = Clock::now() + timings_.acquire_timeout;
  bool must_wait;
  {
    std::unique_lock lock(mutex_);
    if (closed_) {
      lock.unlock();
      job->answer(CommandResponse::fail(sql_texts::closed_pool));
      return;
    }
    must_wait = busy_ || !queue_.empty();
    queue_.push_back(job);
    queued_.store(queue_.size(), std::memory_order_relaxed);
  }
  ready_.notify_one();
  if (must_wait && watchdog_) watchdog_->watch(job);
}

void ConnectionWorker::run_or_submit(Work work, Reply reply) {
  int opened_before;
  {
    std::unique_lock lock(mutex_);
    if (closed_ || busy_ || !queue_.empty()) {
      lock.unlock();
      submit(std::move(work), std::move(reply));
      return;
    }
    busy_ = true;
    opened_before = opened_;
  }
  ConnectionJob job;
  job.work = std::move(work);
  job.reply = std::move(reply);
  job.start();
  run_job(job);
  bool waiting;
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
    waiting = !queue_.empty() || stopping_ || opened_ != opened_before;
  }
  // Work sent meanwhile waited for this one; the worker takes it now. A
  // connection opened here is the worker's to retire when idle: it wakes to
  // keep the time.
  if (waiting) ready_.notify_one();
}

CommandResponse ConnectionWorker::call(Work work) {
  auto answer = std::make_shared<std::promise<CommandResponse>>();
  auto future = answer->get_future();
  submit(std::move(work), [answer](CommandResponse response) { answer->set_value(std::move(response)); });
  return future.get();
}

void ConnectionWorker::close(Reply reply) {
  std::shared_ptr<ConnectionJob> job(new ConnectionJob);
  job->reply = std::move(reply);  // no work: the marker of a close
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.push_back(std::move(job));
    queued_.store(queue_.size(), std::memory_order_relaxed);
  }
  ready_.notify_one();
}

int ConnectionWorker::connections_opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

Outcome<> ConnectionWorker::ensure_connection() {
  // A connection that sat idle is tested before it is used again (one in use a
  // moment ago needs no test); never inside a transaction, which replacing it
  // would lose.
  if (connection_ && !connection_->in_transaction()) {
    const auto idle = Clock::now() - last_used_;
    // Work may arrive just as the idle time ends, before the worker woke to retire it.
    if (idle >= timings_.idle_timeout || (idle >= test_after_idle && !connection_->test())) retire();
  }
  if (connection_) return {};
  auto opened = Connection::open(options_);
  if (!opened) return Failure{std::move(opened).failure()};
  connection_ = std::move(opened).value();
  opened_at_ = last_used_ = Clock::now();
  std::lock_guard lock(mutex_);
  ++opened_;
  return {};
}

void ConnectionWorker::retire() { connection_.reset(); }

void ConnectionWorker::run_job(ConnectionJob& job) {
  if (auto connected = ensure_connection(); !connected) {
    job.answer(CommandResponse::fail(std::move(connected).failure()));
    return;
  }
  CommandResponse response;
  try {
    response = job.work(*connection_);
  } catch (const std::exception& e) {
    response = CommandResponse::fail(e.what());
  } catch (...) {
    response = CommandResponse::fail("unknown failure");
  }
  last_used_ = Clock::now();
  if (last_used_ - opened_at_ >= timings_.max_lifetime && !connection_->in_transaction()) retire();
  job.answer(std::move(response));
}

void ConnectionWorker::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (busy_) {
      // A caller runs a job on its own thread. It wakes the worker only when
      // work waits; otherwise the worker looks again now and then, so the idle
      // time still counts.
      ready_.wait_for(lock, std::chrono::seconds(1));
      continue;
    }
    if (queue_.empty()) {
      if (stopping_) break;
      // Commands come in runs (an insert, then its read-back; a page's start),
      // and the page sends the next one when the answer is in, a round trip
      // later: staying awake that long spares it a thread wake-up on its way
      // in. The spin gives its core up to any other thread that wants it.
      lock.unlock();
      const auto spin_until = Clock::now() + spin_before_sleep;
      while (queued_.load(std::memory_order_relaxed) == 0 && Clock::now() < spin_until) {
        for (int i = 0; i < 64 && queued_.load(std::memory_order_relaxed) == 0; ++i) pause();
        std::this_thread::yield();
      }
      lock.lock();
      if (!queue_.empty() || stopping_ || busy_) continue;
      if (connection_ && !connection_->in_transaction()) {
        const auto idle_until = last_used_ + timings_.idle_timeout;
        // A caller may have used the connection meanwhile: last_used_ is read again.
        if (ready_.wait_until(lock, idle_until) == std::cv_status::timeout && queue_.empty() && !busy_ &&
            !connection_->in_transaction() && Clock::now() >= last_used_ + timings_.idle_timeout) {
          busy_ = true;
          lock.unlock();
          retire();
          lock.lock();
          busy_ = false;
        }
      } else {
        ready_.wait(lock);
      }
      continue;
    }
    std::shared_ptr<ConnectionJob> job = std::move(queue_.front());
    queue_.pop_front();
    queued_.store(queue_.size(), std::memory_order_relaxed);
    busy_ = true;
    lock.unlock();

    if (!job->work) {  // a close
      retire();
      job->answer(CommandResponse::ok(true));
    } else if (job->start()) {
      run_job(*job);
    }
    job.reset();
    lock.lock();
    busy_ = false;
  }
  lock.unlock();
  retire();
}

}  // namespace quillane
