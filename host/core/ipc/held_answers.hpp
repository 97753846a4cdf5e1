// Large answers to script messages, held for the page to fetch. A script
// message's reply is copied several times on its way into the page; a fetch
// of the IPC scheme streams the bytes as they are. So for a large answer the
// reply carries only a name under which the page then fetches it, once.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/bridge/http_message.hpp"

namespace quillane {

class HeldAnswers {
 public:
  using Clock = std::chrono::steady_clock;
  // An answer the page has not fetched by then is dropped.
  static constexpr auto keep_for = std::chrono::seconds(60);

  // Holds the answer; answers the fresh name to fetch it by (32 random hex digits).
  std::string hold(HttpResponse answer);
  // The answer held under name, which is then forgotten; nullopt when none is.
  std::optional<HttpResponse> take(std::string_view name);

 private:
  struct Held {
    std::string name;
    HttpResponse answer;
    Clock::time_point until;
  };
  void drop_expired(Clock::time_point now);

  std::mutex mutex_;
  std::deque<Held> held_;  // oldest first
};

}  // namespace quillane
