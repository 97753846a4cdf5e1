// One piece of work queued for a connection worker, answered exactly once:
// by the worker when it runs, or with a failure text when it never does
// (the wait for the connection timed out, or the database was closed).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "core/bridge/command.hpp"

namespace quillane {

class Connection;

struct ConnectionJob {
  using Clock = std::chrono::steady_clock;
  enum State { waiting, started, abandoned };

  // Runs on the connection worker with the open connection.
  std::function<CommandResponse(Connection&)> work;
  std::function<void(CommandResponse)> reply;
  Clock::time_point deadline;
  std::atomic<int> state = waiting;

  // Calls reply; a reply that throws must not take the calling thread down.
  void answer(CommandResponse response) noexcept {
    try {
      reply(std::move(response));
    } catch (...) {
    }
  }
  // The worker's claim; false when the job was answered otherwise already.
  bool start() {
    int expected = waiting;
    return state.compare_exchange_strong(expected, started);
  }
  // Answers the failure unless the worker has claimed the job.
  bool abandon(const std::string& text) {
    int expected = waiting;
    if (!state.compare_exchange_strong(expected, abandoned)) return false;
    answer(CommandResponse::fail(text));
    return true;
  }
};

}  // namespace quillane
