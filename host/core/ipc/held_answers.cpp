#include "core/ipc/held_answers.hpp"

#include "core/bridge/system_random.hpp"

namespace quillane {

std::string HeldAnswers::hold(HttpResponse answer) {
  auto name = random_hex(16);
  const auto now = Clock::now();
  std::lock_guard lock(mutex_);
  drop_expired(now);
  held_.push_back({name, std::move(answer), now + keep_for});
  return name;
}

std::optional<HttpResponse> HeldAnswers::take(std::string_view name) {
  std::lock_guard lock(mutex_);
  drop_expired(Clock::now());
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->name != name) continue;
    HttpResponse answer = std::move(it->answer);
    held_.erase(it);
    return answer;
  }
  return std::nullopt;
}

void HeldAnswers::drop_expired(Clock::time_point now) {
  while (!held_.empty() && held_.front().until <= now) held_.pop_front();
}

}  // namespace quillane
