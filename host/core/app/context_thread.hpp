// The context thread: the application context is built on a thread of its
// own with a large stack, and start-up waits for it.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "core/app/startup_failure.hpp"

namespace quillane {

inline constexpr std::size_t context_thread_stack_bytes = std::size_t{8} * 1024 * 1024;
// Linux keeps at most 15 characters of a thread's name.
inline constexpr const char* context_thread_name = "qhost-gen-ctx";

// Runs work on a new thread with an 8 MiB stack and waits for it. Throws
// StartupFailure with "unable to create thread with 8MiB stack: ..." when the
// thread cannot start; an exception thrown by work is carried back and thrown
// here unchanged.
void run_on_context_thread(const std::function<void()>& work);

// The context thread running `build`: its failure's own message, then a line
// saying that the generated context failed, as a StartupFailure.
template <typename Context, typename Build>
Context build_on_context_thread(Build&& build) {
  std::optional<Context> context;
  try {
    run_on_context_thread([&] { context.emplace(build()); });
  } catch (const StartupFailure&) {
    throw;
  } catch (const std::exception& e) {
    throw StartupFailure(std::string(e.what()) +
                         "\nthe quillane host's generated application context failed during creation");
  }
  return std::move(*context);
}

}  // namespace quillane
