#include "gtk/gtk_window_system.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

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

namespace {

// A logout, a shutdown or Ctrl+C ends the program as closing its window does:
// the loop ends and every database is closed, so its file is whole on disk.
gboolean on_stop_signal(gpointer system) {
  static_cast<GtkWindowSystem*>(system)->stop();
  return G_SOURCE_CONTINUE;
}

}  // namespace

void GtkWindowSystem::run(std::function<void()> on_ready) {
  dispatch(std::move(on_ready));
  if (stop_requested_) return;
  std::vector<guint> signal_sources;
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP})
    signal_sources.push_back(g_unix_signal_add(signal_number, on_stop_signal, this));
  running_ = true;
  gtk_main();
  running_ = false;
  // The signals' own action comes back, so a second one ends an exit that hangs.
  for (const guint source : signal_sources) g_source_remove(source);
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
