// The test host's platform under the framework: instead of a window, an HTTP
// server on 127.0.0.1 at a free port that serves the window's page and takes
// its calls, for Node and browser tests. Its "event loop" is the thread that
// runs it; the server answers on threads of its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/app/window_system.hpp"

namespace quillane {

class HttpWindowSystem final : public WindowSystem {
 public:
  // Binds 127.0.0.1 on a free port; throws std::runtime_error when it cannot.
  HttpWindowSystem();
  ~HttpWindowSystem() override;
  HttpWindowSystem(const HttpWindowSystem&) = delete;
  HttpWindowSystem& operator=(const HttpWindowSystem&) = delete;

  int port() const;
  const std::string& origin() const;  // "http://127.0.0.1:PORT"

  // Requests for exactly this path go to handler instead of the window (the
  // test host's own endpoints). Set before run().
  void route(std::string_view path, AssetHandler handler);

  void create_event_loop() override {}
  // on_ready, then serves and runs the work dispatched to it until stop().
  void run(std::function<void()> on_ready) override;
  // Callable from any thread, also before run(), which then ends at once.
  void stop() override;
  // The window "main" is what the server serves: its page under "/" and its
  // calls under "/ipc/", from the page at the origin's root. A browser runs
  // no user scripts, so the services' page scripts must ride in the served
  // document already.
  void create_window(const WindowConfig& window, const WindowServices& services) override;
  void dispatch(std::function<void()> work) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillane
