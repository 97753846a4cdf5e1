/*
 * Runs a piece of work on a new pthread with the configured stack size and name, joins it, and
 * rethrows any exception from the work on the caller's thread. ThreadWork carries the work in and
 * the exception out; it lives on the caller's stack, which outlasts the thread because the call
 * joins before returning.
 */
#include "core/app/context_thread.hpp"

#include <pthread.h>

#include <string>

#include "core/bridge/system_error_text.hpp"

namespace quillane {
namespace {

struct ThreadWork {
  const std::function<void()>* work;
  std::exception_ptr failure;
};

void* run_work(void* argument) {
  auto* state = static_cast<ThreadWork*>(argument);
  pthread_setname_np(pthread_self(), context_thread_name);
  try {
    (*state->work)();
  } catch (...) {
    state->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void run_on_context_thread(const std::function<void()>& work) {
  ThreadWork state{&work, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // A failed stack size skips creation and takes the same error path.
  int rc = pthread_attr_setstacksize(&attributes, context_thread_stack_bytes);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attributes, run_work, &state);
  // The attributes are destroyed whether or not the thread started.
  pthread_attr_destroy(&attributes);
  if (rc != 0) throw StartupFailure("unable to create thread with 8MiB stack: " + system_error_text(rc));
  pthread_join(thread, nullptr);
  if (state.failure) std::rethrow_exception(state.failure);
}

}  // namespace quillane
