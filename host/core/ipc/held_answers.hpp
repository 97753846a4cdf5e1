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
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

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
  // The answer held under name, which is then forgotten; nullopt when none is.
  std::optional<HttpResponse> take(std::string_view name);

  std::size_t count() const;
  // The bytes of the held answers' bodies.
  std::size_t bytes() const;

 private:
  struct Held {
    std::string name;
    HttpResponse answer;
    Clock::time_point until;
  };
  // Both under mutex_; answer how many were dropped.
  std::size_t drop_expired(Clock::time_point now);
  void drop_oldest();
  void expire_in_time();

  const HeldLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Held> held_;  // oldest first
  std::size_t bytes_ = 0;
  bool stopping_ = false;
  std::thread expiry_;  // last: it starts once the rest is made
};

}  // namespace quillane
