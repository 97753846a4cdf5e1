// The framework's window system on GTK 3 and WebKitGTK: the GTK main loop on
// the event-loop thread, and each window as a GtkWindow holding one
// WebKitWebView that reaches the page over the asset scheme and the page's
// calls over the IPC scheme.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/app/window_system.hpp"

namespace quillane::gtk {

class WebviewWindow;

// Seams for builds of the program that observe their own window; the shipped
// program sets none.
struct WindowHooks {
  // Before a window is made: may wrap its services.
  std::function<void(WindowServices&)> adapt_services;
  // Right after a window is made, before its page loads.
  std::function<void(GtkWindow*, WebKitWebView*, const WindowConfig&)> window_made;
};

class GtkWindowSystem final : public WindowSystem {
 public:
  explicit GtkWindowSystem(WindowHooks hooks = {});
  ~GtkWindowSystem() override;

  void create_event_loop() override;
  void run(std::function<void()> on_ready) override;
  void stop() override;
  void create_window(const WindowConfig& window, const WindowServices& services) override;
  void dispatch(std::function<void()> work) override;

 private:
  void window_closed();

  std::vector<std::unique_ptr<WebviewWindow>> windows_;
  WindowHooks hooks_;
  bool running_ = false;
  bool stop_requested_ = false;
};

}  // namespace quillane::gtk
