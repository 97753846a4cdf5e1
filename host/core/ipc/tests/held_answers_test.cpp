/*
 * Tests HeldAnswers, which keeps answers under a name until one take removes them. The first test
 * checks how hold drops the oldest answers to stay within a count and a byte limit. The second
 * checks that an answer expires by itself after keep_for. The third checks how reserve,
 * take_when_ready and complete let a fetch arrive before or after its answer, and once only. Each
 * case builds its own store and checks count, bytes and what take returns.
 */
#include "core/ipc/held_answers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace quillane {
namespace {

// An OK answer whose body is `bytes` filler characters, so the store counts exactly that many
// bytes for it.
HttpResponse answer_of(std::size_t bytes) {
  HttpResponse answer;
  answer.status = 200;
  answer.body.assign(bytes, 'x');
  return answer;
}

TEST(HeldAnswers, StayWithinTheirCountAndBytesAndDropTheOldest) {
  struct Case {
    std::string name;
    HeldLimits limits;
    std::vector<std::size_t> sizes;  // held in this order
    std::size_t kept;                // how many of the newest stay
  };
  // In "bytes", four answers of 40 meet a bound of 100: a third would make 120, so the oldest goes
  // each time and the last two stay at 80. In the third case the 100-byte answer fills the bound
  // alone and pushes out both 30s. In the last case 250 is over the bound, yet it is still held,
  // alone.
  const Case cases[] = {
      {"count", {.max_count = 3, .max_bytes = 1000}, {10, 10, 10, 10, 10}, 3},
      {"bytes", {.max_count = 10, .max_bytes = 100}, {40, 40, 40, 40}, 2},
      {"bytes, the newest exactly filling them", {.max_count = 10, .max_bytes = 100}, {30, 30, 100}, 1},
      {"one answer larger than the bytes, held alone", {.max_count = 10, .max_bytes = 100}, {30, 30, 250}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeldAnswers held(c.limits);
    std::vector<std::string> names;
    for (const auto size : c.sizes) names.push_back(held.hold(answer_of(size)));
    EXPECT_EQ(held.count(), c.kept);
    std::size_t kept_bytes = 0;
    // The kept answers are the last c.kept held, so their sizes are summed from that index to the
    // end.
    for (std::size_t i = names.size() - c.kept; i < names.size(); ++i) kept_bytes += c.sizes[i];
    EXPECT_EQ(held.bytes(), kept_bytes);
    // Only the newest c.kept names can be taken. Each take also removes its answer, which is why
    // bytes then reads zero.
    for (std::size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(held.take(names[i]).has_value(), i >= names.size() - c.kept) << i;
    EXPECT_EQ(held.bytes(), 0u);
  }
}

// The page never fetches: the answer goes when its time is up, though no
// other answer comes to make room.
TEST(HeldAnswers, GiveTheirMemoryBackWhenTheyExpireWithoutAnotherCall) {
  // A keep_for of zero lets the answer expire at once. The loop polls for up to 30 seconds for the
  // store to free it with no further hold or take to prompt it.
  HeldAnswers held(HeldLimits{.keep_for = std::chrono::milliseconds(0)});
  const auto name = held.hold(answer_of(1 << 20));
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (held.bytes() != 0 && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(held.bytes(), 0u);
  EXPECT_EQ(held.count(), 0u);
  EXPECT_FALSE(held.take(name).has_value());
}

// A name given before its answer: the fetch that comes first waits for it,
// one that comes after takes it at once; a second fetch, an unknown name and
// a name that expires unanswered get no answer.
TEST(HeldAnswers, AReservedNameIsAnsweredOnceItsAnswerIsComplete) {
  HeldAnswers held;
  std::vector<std::optional<std::size_t>> delivered;
  const auto deliver = [&](const std::optional<HttpResponse>& answer) {
    delivered.push_back(answer ? std::optional(answer->body.size()) : std::nullopt);
  };

  // reserve gives a name with no answer yet: take finds nothing, while take_when_ready registers
  // deliver, to be called only when complete supplies the answer.
  const auto early = held.reserve();
  EXPECT_FALSE(held.take(early).has_value()) << "nothing to take before the answer";
  EXPECT_TRUE(held.take_when_ready(early, deliver));
  EXPECT_TRUE(delivered.empty());
  EXPECT_FALSE(held.take_when_ready(early, deliver)) << "one fetch waits, a second finds nothing";
  held.complete(early, answer_of(5));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0], 5u);
  EXPECT_EQ(held.count(), 0u);

  // Here complete comes before the fetch, so the answer is held and counted in bytes until
  // take_when_ready delivers it at once.
  const auto late = held.reserve();
  held.complete(late, answer_of(7));
  EXPECT_EQ(held.bytes(), 7u);
  EXPECT_TRUE(held.take_when_ready(late, deliver));
  EXPECT_EQ(delivered.back(), 7u);
  EXPECT_EQ(held.bytes(), 0u);

  // A name that was never reserved: waiting on it is refused, and completing it stores nothing.
  EXPECT_FALSE(held.take_when_ready("0123456789abcdef0123456789abcdef", deliver));
  held.complete("0123456789abcdef0123456789abcdef", answer_of(3));
  EXPECT_EQ(held.count(), 0u) << "an answer for a name never given is not held";

  // With 300 ms to live, the reserved name expires while its fetch waits. The callback is called
  // with no answer, and a late complete afterwards stores nothing.
  HeldAnswers brief(HeldLimits{.keep_for = std::chrono::milliseconds(300)});
  std::atomic<bool> told_gone{false};
  const auto expiring = brief.reserve();
  ASSERT_TRUE(
      brief.take_when_ready(expiring, [&](const std::optional<HttpResponse>& answer) { told_gone = !answer.has_value(); }));
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!told_gone && std::chrono::steady_clock::now() < bound) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(told_gone) << "a waiting fetch hears that its answer expired";
  brief.complete(expiring, answer_of(9));
  EXPECT_EQ(brief.count(), 0u);
}

}  // namespace
}  // namespace quillane
