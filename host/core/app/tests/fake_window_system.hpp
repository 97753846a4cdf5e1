// A window system without a display: the "loop" runs its ready step and the
// work posted to it, then ends as if the last window had been closed.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/tests/fake_plugin.hpp"
#include "core/app/window_system.hpp"

namespace quillane::testing {

class FakeWindowSystem final : public WindowSystem {
 public:
  explicit FakeWindowSystem(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

  void create_event_loop() override {
    journal_->push_back("event loop");
    if (fail_event_loop) throw std::runtime_error("no display");
  }
  void run(std::function<void()> on_ready) override {
    journal_->push_back("run");
    on_ready();
    while (!posted.empty()) {
      auto work = std::move(posted.front());
      posted.erase(posted.begin());
      work();
    }
    journal_->push_back(stopped ? "loop stopped" : "last window closed");
  }
  void stop() override { stopped = true; }
  void create_window(const WindowConfig& window, const WindowServices& services) override {
    journal_->push_back("window " + window.label);
    if (fail_window) throw std::runtime_error("webview could not start");
    last_services = services;
  }
  void dispatch(std::function<void()> work) override { posted.push_back(std::move(work)); }

  bool fail_event_loop = false;
  bool fail_window = false;
  bool stopped = false;
  std::vector<std::function<void()>> posted;
  WindowServices last_services;

 private:
  std::shared_ptr<Journal> journal_;
};

}  // namespace quillane::testing
