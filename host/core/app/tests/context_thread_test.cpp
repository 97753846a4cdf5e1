/*
 * Tests the context thread helpers. run_on_context_thread must run its work on a different thread
 * named context_thread_name with at least context_thread_stack_bytes of stack.
 * build_on_context_thread must hand back the built value, and a throwing build must come out as
 * StartupFailure.
 */
#include "core/app/context_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <thread>

namespace quillane {
namespace {

TEST(ContextThread, RunsOnItsOwnNamedThreadWithAnEightMebibyteStack) {
  std::thread::id worker;
  std::size_t stack = 0;
  // Sixteen bytes is the Linux limit for a thread name, terminator included.
  char name[16] = {};
  run_on_context_thread([&] {
    worker = std::this_thread::get_id();
    pthread_attr_t attributes;
    // A failing ASSERT returns only from the lambda, so stack and name keep their defaults and the
    // checks below fail.
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), name, sizeof name);
  });
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_GE(stack, context_thread_stack_bytes);
  EXPECT_STREQ(name, context_thread_name);
}

TEST(ContextThread, ReturnsTheBuiltContext) {
  const auto value = build_on_context_thread<std::string>([] { return std::string("context"); });
  EXPECT_EQ(value, "context");
}

TEST(ContextThread, ABuildFailureCarriesItsOwnMessageThenTheContextLine) {
  try {
    build_on_context_thread<int>([]() -> int { throw std::runtime_error("bad window pattern"); });
    FAIL() << "the failure was swallowed";
  } catch (const StartupFailure& failure) {
    const std::string text = failure.what();
    // rfind at position 0 is a starts-with test: the original message comes first, ended by a
    // newline.
    EXPECT_EQ(text.rfind("bad window pattern\n", 0), 0u) << text;
    EXPECT_NE(text.find("generated application context failed during creation"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace quillane
