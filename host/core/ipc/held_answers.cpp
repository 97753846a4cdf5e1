#include "core/ipc/held_answers.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
}

std::string HeldAnswers::hold(HttpResponse answer) {
  auto name = random_hex(16);
  const auto now = Clock::now();
  const std::size_t size = answer.body.size();
  {
    std::lock_guard lock(mutex_);
    drop_expired(now);
    while (!held_.empty() && (held_.size() >= limits_.max_count || bytes_ + size > limits_.max_bytes)) drop_oldest();
    held_.push_back({name, std::move(answer), now + limits_.keep_for});
    bytes_ += size;
  }
  changed_.notify_all();
  return name;
}

std::optional<HttpResponse> HeldAnswers::take(std::string_view name) {
  std::lock_guard lock(mutex_);
  drop_expired(Clock::now());
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->name != name) continue;
    HttpResponse answer = std::move(it->answer);
    bytes_ -= answer.body.size();
    held_.erase(it);
    return answer;
  }
  return std::nullopt;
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
  bytes_ -= held_.front().answer.body.size();
  held_.pop_front();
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
    lock.unlock();
    return_freed_memory();
    lock.lock();
  }
}

}  // namespace quillane
