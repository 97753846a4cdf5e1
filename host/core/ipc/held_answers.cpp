#include "core/ipc/held_answers.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>

#include "core/bridge/system_random.hpp"

namespace quillane {
namespace {

// Freed answers may sit between blocks still in use, where the allocator
// keeps them; expired ones were never wanted again, so their pages go back.
void return_freed_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

HeldAnswers::HeldAnswers(HeldLimits limits) : limits_(limits), expiry_([this] { expire_in_time(); }) {}

HeldAnswers::~HeldAnswers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  expiry_.join();
  // A fetch still waiting is answered that its answer is gone.
  for (auto& held : held_)
    if (held.waiting) held.waiting(std::nullopt);
}

std::string HeldAnswers::hold(HttpResponse answer) {
  auto name = random_hex(16);
  const auto now = Clock::now();
  const std::size_t size = answer.body.size();
  std::unique_lock lock(mutex_);
  drop_expired(now);
  make_room(size);
  held_.push_back({name, std::move(answer), now + limits_.keep_for, false, nullptr});
  bytes_ += size;
  run_due(lock);
  changed_.notify_all();
  return name;
}

std::string HeldAnswers::reserve(std::string name) {
  if (name.empty()) name = random_hex(16);
  const auto now = Clock::now();
  std::unique_lock lock(mutex_);
  drop_expired(now);
  make_room(0);
  held_.push_back({name, {}, now + limits_.keep_for, true, nullptr});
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
    due_.emplace_back([deliver = std::move(it->waiting), answer = std::move(answer)]() mutable {
      deliver(std::move(answer));
    });
    held_.erase(it);
    return run_due(lock);
  }
  // Room is made among the others: this one stays where its expiry puts it.
  const std::size_t size = answer.body.size();
  it->pending = false;
  it->answer = std::move(answer);
  const std::string kept(name);
  while (bytes_ + size > limits_.max_bytes && held_.front().name != kept) drop_oldest();
  bytes_ += size;
  run_due(lock);
}

std::optional<HttpResponse> HeldAnswers::take(std::string_view name) {
  std::lock_guard lock(mutex_);
  drop_expired(Clock::now());
  for (auto it = held_.begin(); it != held_.end(); ++it)
    if (it->name == name && !it->pending) return take_out(it);
  return std::nullopt;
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

void HeldAnswers::drop_oldest() {
  auto& oldest = held_.front();
  bytes_ -= oldest.answer.body.size();
  if (oldest.waiting) due_.emplace_back([deliver = std::move(oldest.waiting)] { deliver(std::nullopt); });
  held_.pop_front();
}

HttpResponse HeldAnswers::take_out(const std::deque<Held>::iterator& it) {
  HttpResponse answer = std::move(it->answer);
  bytes_ -= answer.body.size();
  held_.erase(it);
  return answer;
}

void HeldAnswers::make_room(std::size_t size) {
  while (!held_.empty() && (held_.size() >= limits_.max_count || bytes_ + size > limits_.max_bytes)) drop_oldest();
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
    if (held_.empty()) {
      changed_.wait(lock);
      continue;
    }
    // Answers are held in the order they expire: the oldest comes first. The
    // time is copied: while the wait has let go of the lock, hold or take may
    // remove that answer, so the loop looks again afterwards.
    const auto until = held_.front().until;
    changed_.wait_until(lock, until);
    if (drop_expired(Clock::now()) == 0) continue;
    run_due(lock);
    lock.unlock();
    return_freed_memory();
    lock.lock();
  }
}

}  // namespace quillane
