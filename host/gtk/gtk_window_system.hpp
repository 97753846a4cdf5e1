// The framework's window system on GTK 3 and WebKitGTK: the GTK main loop on
// the event-loop thread, and each window as a GtkWindow holding one
// WebKitWebView that reaches the page over the asset scheme and the page's
// calls over the IPC scheme.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/app/window_system.hpp"

namespace quillane::gtk {

class WebviewWindow;

class GtkWindowSystem final : public WindowSystem {
 public:
  // Called with each webview right after it is made, before its page loads.
  using WebviewHook = std::function<void(void* web_view, const WindowConfig&)>;

  GtkWindowSystem();
  ~GtkWindowSystem() override;

  void create_event_loop() override;
  void run(std::function<void()> on_ready) override;
  void stop() override;
  void create_window(const WindowConfig& window, const WindowServices& services) override;
  void dispatch(std::function<void()> work) override;

  void set_webview_hook(WebviewHook hook) { webview_hook_ = std::move(hook); }

 private:
  void window_closed();

  std::vector<std::unique_ptr<WebviewWindow>> windows_;
  WebviewHook webview_hook_;
  bool running_ = false;
  bool stop_requested_ = false;
};

}  // namespace quillane::gtk
