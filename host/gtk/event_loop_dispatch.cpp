#include "gtk/event_loop_dispatch.hpp"

#include <glib.h>

namespace quillane::gtk {
namespace {

gboolean run_once(gpointer data) {
  try {
    (*static_cast<std::function<void()>*>(data))();
  } catch (...) {
    // An exception must not unwind through the C event loop.
  }
  return G_SOURCE_REMOVE;
}

void release(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void dispatch_to_event_loop(std::function<void()> work) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(work)), release);
}

void run_on_event_loop(std::function<void()> work) {
  // The event-loop thread is the one that runs the default main context.
  if (g_main_context_is_owner(g_main_context_default())) {
    work();
    return;
  }
  dispatch_to_event_loop(std::move(work));
}

}  // namespace quillane::gtk
