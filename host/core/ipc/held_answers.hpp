// Large answers to script messages, held for the page to fetch. A script
// message's reply is copied several times on its way into the page; a fetch
// of the IPC scheme streams the bytes as they are. So for a large answer the
// reply carries only a name under which the page then fetches it, once.
//
// What is held is bounded in count and in bytes: a new answer past either
// bound drops the oldest ones (their fetch then finds no answer). An answer
// larger than the byte bound on its own is held alone. An answer the page has
// not fetched in time is dropped by a thread of the store's own, so its
// memory comes back without waiting for another answer. The same thread hands
// the memory of answers that left back to the system once nothing is held.
//
// A name may also be given out before its answer is whole (the leading rows
// of a long list went ahead): its fetch then waits for the answer. A part of
// a long list is never dropped to make room: its page is reading the list,
// and its writer waits for that reader (told when each part leaves), so
// such parts are bounded by their writers. It goes only when its time is up
// or when the pages are gone.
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

  // Holds the answer for the page (a webview's label) that will fetch it;
  // answers the fresh name to fetch it by (32 random hex digits).
  std::string hold(HttpResponse answer, std::string page = {});
  // The answer held under name, which is then forgotten; nullopt when none
  // is, or when it is still to come.
  std::optional<HttpResponse> take(std::string_view name);

  // A name for an answer still to come (complete gives it): a fresh one, or
  // the one given (the later parts of a long list take names made from the
  // first one's); it expires as a held answer does, counted from now.
  // With left, it is a part of a long list (see above): left(true) once its
  // fetch has it, left(false) when it is dropped; left runs never under the lock.
  using Left = std::function<void(bool fetched)>;
  std::string reserve(std::string name = {}, Left left = nullptr, std::string page = {});
  // The answer for a reserved name: handed to its waiting fetch, or held.
  // Nothing when the name is gone (dropped, expired or never given).
  void complete(std::string_view name, HttpResponse answer);
  // Hands the answer held under name to deliver, at once or once complete
  // gives it; deliver gets nullopt when the name is dropped or expires
  // first. False, and deliver is not called, when no such name is held.
  // deliver runs on the thread that has the answer, never under the lock.
  using Deliver = std::function<void(std::optional<HttpResponse>)>;
  bool take_when_ready(std::string_view name, Deliver deliver);

  // The pages that fetch are gone: everything held is dropped, and so is
  // every answer held from now on.
  void drop_all();
  // That page is gone: what is held for it is dropped.
  void drop_page(std::string_view page);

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
    Left left;             // set for a part of a long list
    std::string page;      // the page that will fetch it
  };
  // Under mutex_; drop_expired answers how many were dropped. A waiting
  // fetch of a dropped answer is told so through due_.
  std::size_t drop_expired(Clock::time_point now);
  void drop(const std::deque<Held>::iterator& it);
  // An answer of size bytes left the store: its memory is to go back to the system.
  void answer_left(std::size_t size);
  void drop_oldest() { drop(held_.begin()); }
  // Drops the oldest answers that are no list's parts, all but keep, while
  // count answers and size bytes more would pass a bound.
  void make_room(std::size_t count, std::size_t size, std::string_view keep = {});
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
  bool pages_gone_ = false;
  Clock::time_point give_back_at_{};
  int give_backs_due_ = 0;
  std::thread expiry_;  // last: it starts once the rest is made
};

}  // namespace quillane
