#include "gtk/gtk_window_system.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <stdexcept>

#include "gtk/event_loop_dispatch.hpp"
#include "gtk/webview_window.hpp"

namespace quillane::gtk {

GtkWindowSystem::GtkWindowSystem(WindowHooks hooks) : hooks_(std::move(hooks)) {}
GtkWindowSystem::~GtkWindowSystem() = default;

void GtkWindowSystem::create_event_loop() {
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("failed to initialise GTK: cannot open display");
}

void GtkWindowSystem::run(std::function<void()> on_ready) {
  dispatch(std::move(on_ready));
  if (stop_requested_) return;
  running_ = true;
  gtk_main();
  running_ = false;
}

void GtkWindowSystem::stop() {
  stop_requested_ = true;
  if (running_) gtk_main_quit();
}

void GtkWindowSystem::create_window(const WindowConfig& window, const WindowServices& services) {
  WindowServices adapted = services;
  if (hooks_.adapt_services) hooks_.adapt_services(adapted);
  windows_.push_back(std::make_unique<WebviewWindow>(window, adapted, [this] { window_closed(); }));
  WebviewWindow& made = *windows_.back();
  if (hooks_.window_made) hooks_.window_made(made.window(), made.web_view(), window);
  made.show_and_load(window);
}

void GtkWindowSystem::window_closed() {
  // The window objects stay until the loop ends; GTK has let go of the closed one's widgets.
  const bool any_open = std::any_of(windows_.begin(), windows_.end(),
                                    [](const std::unique_ptr<WebviewWindow>& w) { return w->web_view() != nullptr; });
  if (!any_open) stop();
}

void GtkWindowSystem::dispatch(std::function<void()> work) { dispatch_to_event_loop(std::move(work)); }

}  // namespace quillane::gtk
