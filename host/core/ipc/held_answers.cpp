#include "core/ipc/held_answers.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>

#include "core/bridge/system_random.hpp"

namespace quillane {
namespace {

// Freed answers may sit between blocks still in use, where the allocator
// keeps them (each thread has an arena of its own, trimmed only past
// M_TRIM_THRESHOLD), so their pages go back here. This walks every arena,
// each under its own lock, and runs on the store's thread alone: the
// window's thread never waits for it here, and the window's own arena has
// little free in it to walk.
void return_freed_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Once a large answer has left and nothing is held, the freed pages go back
// after a pause (the transport may still be handing the last body on), and
// once more a little later for a reader that is slow to let it go.
constexpr auto quiet_before_giving_back = std::chrono::seconds(1);
constexpr auto giving_back_again = std::chrono::seconds(3);
constexpr int times_given_back = 2;

}  // namespace

HeldAnswers::HeldAnswers(HeldLimits limits) : limits_(limits), expiry_([this] { expire_in_time(); }) {}

HeldAnswers::~HeldAnswers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  expiry_.join();
  // A fetch still waiting is answered that its answer is gone, and a writer that its reader is.
  for (auto& held : held_) {
    if (held.waiting) held.waiting(std::nullopt);
    if (held.left) held.left(false);
  }
}

std::string HeldAnswers::hold(HttpResponse answer, std::string page) {
  auto name = random_hex(16);
  const auto now = Clock::now();
  const std::size_t size = answer.body.size();
  std::unique_lock lock(mutex_);
  drop_expired(now);
  make_room(1, size);
  if (!pages_gone_) {
    held_.push_back({name, std::move(answer), now + limits_.keep_for, false, nullptr, nullptr, std::move(page)});
    bytes_ += size;
  }
  run_due(lock);
  changed_.notify_all();
  return name;
}

std::string HeldAnswers::reserve(std::string name, Left left, std::string page) {
  if (name.empty()) name = random_hex(16);
  const auto now = Clock::now();
  std::unique_lock lock(mutex_);
  drop_expired(now);
  make_room(1, 0);
  if (pages_gone_) {
    if (left) due_.emplace_back([left = std::move(left)] { left(false); });
  } else {
    held_.push_back({name, {}, now + limits_.keep_for, true, nullptr, std::move(left), std::move(page)});
  }
  run_due(lock);
  changed_.notify_all();
  return name;
}

void HeldAnswers::complete(std::string_view name, HttpResponse answer) {
  std::unique_lock lock(mutex_);
  drop_expired(Clock::now());
  auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.pending && h.name == name; });
  if (it == held_.end()) return run_due(lock);
  if (it->waiting) {
    answer_left(answer.body.size());
    due_.emplace_back([deliver = std::move(it->waiting), answer = std::move(answer)]() mutable {
      deliver(std::move(answer));
    });
    if (it->left) due_.emplace_back([left = std::move(it->left)] { left(true); });
    held_.erase(it);
    return run_due(lock);
  }
  // Room is made among the others: this one stays where its expiry puts it.
  // A list's part makes none: its writer bounds how many of them are held.
  const std::size_t size = answer.body.size();
  it->pending = false;
  it->answer = std::move(answer);
  bytes_ += size;
  if (!it->left) make_room(0, 0, name);
  run_due(lock);
}

std::optional<HttpResponse> HeldAnswers::take(std::string_view name) {
  std::unique_lock lock(mutex_);
  drop_expired(Clock::now());
  std::optional<HttpResponse> taken;
  for (auto it = held_.begin(); it != held_.end(); ++it)
    if (it->name == name && !it->pending) {
      taken = take_out(it);
      break;
    }
  run_due(lock);
  return taken;
}

bool HeldAnswers::take_when_ready(std::string_view name, Deliver deliver) {
  std::unique_lock lock(mutex_);
  drop_expired(Clock::now());
  auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.name == name && !h.waiting; });
  if (it == held_.end()) {
    run_due(lock);
    return false;
  }
  if (it->pending) {
    it->waiting = std::move(deliver);
  } else {
    due_.emplace_back([deliver = std::move(deliver), answer = take_out(it)]() mutable { deliver(std::move(answer)); });
  }
  run_due(lock);
  return true;
}

void HeldAnswers::drop_all() {
  std::unique_lock lock(mutex_);
  pages_gone_ = true;
  while (!held_.empty()) drop_oldest();
  run_due(lock);
}

void HeldAnswers::drop_page(std::string_view page) {
  std::unique_lock lock(mutex_);
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->page != page) {
      ++it;
      continue;
    }
    const auto at = it - held_.begin();
    drop(it);
    it = held_.begin() + at;
  }
  run_due(lock);
}

std::size_t HeldAnswers::count() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

std::size_t HeldAnswers::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::size_t HeldAnswers::drop_expired(Clock::time_point now) {
  std::size_t dropped = 0;
  for (; !held_.empty() && held_.front().until <= now; ++dropped) drop_oldest();
  return dropped;
}

void HeldAnswers::answer_left(std::size_t size) {
  if (size == 0) return;
  give_back_at_ = Clock::now() + quiet_before_giving_back;
  give_backs_due_ = times_given_back;
  changed_.notify_all();
}

void HeldAnswers::drop(const std::deque<Held>::iterator& it) {
  answer_left(it->answer.body.size());
  bytes_ -= it->answer.body.size();
  if (it->waiting) due_.emplace_back([deliver = std::move(it->waiting)] { deliver(std::nullopt); });
  if (it->left) due_.emplace_back([left = std::move(it->left)] { left(false); });
  held_.erase(it);
}

HttpResponse HeldAnswers::take_out(const std::deque<Held>::iterator& it) {
  HttpResponse answer = std::move(it->answer);
  answer_left(answer.body.size());
  bytes_ -= answer.body.size();
  if (it->left) due_.emplace_back([left = std::move(it->left)] { left(true); });
  held_.erase(it);
  return answer;
}

void HeldAnswers::make_room(std::size_t count, std::size_t size, std::string_view keep) {
  const auto over = [&] { return held_.size() + count > limits_.max_count || bytes_ + size > limits_.max_bytes; };
  auto it = held_.begin();
  while (over() && it != held_.end()) {
    if (it->left || (!keep.empty() && it->name == keep)) {
      ++it;
      continue;
    }
    drop(it);
    it = held_.begin();
  }
}

void HeldAnswers::run_due(std::unique_lock<std::mutex>& lock) {
  if (due_.empty()) return;
  auto due = std::move(due_);
  due_.clear();
  lock.unlock();
  for (auto& work : due) work();
  lock.lock();
}

void HeldAnswers::expire_in_time() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (held_.empty() && give_backs_due_ == 0) {
      changed_.wait(lock);
      continue;
    }
    // Answers are held in the order they expire: the oldest comes first. The
    // time is copied: while the wait has let go of the lock, hold or take may
    // remove that answer, so the loop looks again afterwards.
    auto until = held_.empty() ? Clock::time_point::max() : held_.front().until;
    if (give_backs_due_ > 0) until = std::min(until, give_back_at_);
    changed_.wait_until(lock, until);
    const auto now = Clock::now();
    bool give_back = drop_expired(now) > 0;
    if (give_backs_due_ > 0 && give_back_at_ <= now) {
      // While a list is read or an answer waits, more is coming: later.
      if (held_.empty()) {
        give_back = true;
        --give_backs_due_;
        give_back_at_ = now + giving_back_again;
      } else {
        give_back_at_ = now + quiet_before_giving_back;
      }
    }
    if (!give_back) continue;
    run_due(lock);
    lock.unlock();
    return_freed_memory();
    lock.lock();
  }
}

}  // namespace quillane
