// Large answers to script messages, held for the page to fetch. A script
// message's reply is copied several times on its way into the page; a fetch
// of the IPC scheme streams the bytes as they are. So for a large answer the
// reply carries only a name under which the page then fetches it, once.
//
// What is held is bounded in count and in bytes: a new answer past either
// bound drops the oldest ones (their fetch then finds no answer). An answer
// larger than the byte bound on its own is held alone. An answer the page has
// not fetched in time is dropped by a thread of the store's own, so its
// memory comes back without waiting for another answer.
//
// A name may also be given out before its answer is whole (the leading rows
// of a long list went ahead): its fetch then waits for the answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/bridge/http_message.hpp"

namespace quillane {

struct HeldLimits {
  std::size_t max_count = 16;
  std::size_t max_bytes = std::size_t{128} * 1024 * 1024;
  std::chrono::milliseconds keep_for = std::chrono::seconds(60);
};

class HeldAnswers {
 public:
  using Clock = std::chrono::steady_clock;

  explicit HeldAnswers(HeldLimits limits = {});
  ~HeldAnswers();
  HeldAnswers(const HeldAnswers&) = delete;
  HeldAnswers& operator=(const HeldAnswers&) = delete;

  // Holds the answer; answers the fresh name to fetch it by (32 random hex digits).
  std::string hold(HttpResponse answer);
  // The answer held under name, which is then forgotten; nullopt when none
  // is, or when it is still to come.
  std::optional<HttpResponse> take(std::string_view name);

  // A name for an answer still to come (complete gives it): a fresh one, or
  // the one given (the later parts of a long list take names made from the
  // first one's); it expires as a held answer does, counted from now.
  std::string reserve(std::string name = {});
  // The answer for a reserved name: handed to its waiting fetch, or held.
  // Nothing when the name is gone (dropped, expired or never given).
  void complete(std::string_view name, HttpResponse answer);
  // Hands the answer held under name to deliver, at once or once complete
  // gives it; deliver gets nullopt when the name is dropped or expires
  // first. False, and deliver is not called, when no such name is held.
  // deliver runs on the thread that has the answer, never under the lock.
  using Deliver = std::function<void(std::optional<HttpResponse>)>;
  bool take_when_ready(std::string_view name, Deliver deliver);

  std::size_t count() const;
  // The bytes of the held answers' bodies.
  std::size_t bytes() const;

 private:
  struct Held {
    std::string name;
    HttpResponse answer;
    Clock::time_point until;
    bool pending = false;  // reserved, its answer still to come
    Deliver waiting;       // a fetch that came before the answer
  };
  // Under mutex_; drop_expired answers how many were dropped. A waiting
  // fetch of a dropped answer is told so through due_.
  std::size_t drop_expired(Clock::time_point now);
  void drop_oldest();
  void make_room(std::size_t size);
  // Takes out a held answer that is there, its bytes no longer counted.
  HttpResponse take_out(const std::deque<Held>::iterator& it);
  void expire_in_time();
  // Runs, outside the lock, what the last change under it left due.
  void run_due(std::unique_lock<std::mutex>& lock);

  const HeldLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Held> held_;  // oldest first
  std::size_t bytes_ = 0;
  std::vector<std::function<void()>> due_;
  bool stopping_ = false;
  std::thread expiry_;  // last: it starts once the rest is made
};

}  // namespace quillane
