#include "gtk/event_loop_dispatch.hpp"

#include <glib.h>

#include <mutex>
#include <utility>
#include <vector>

namespace quillane::gtk {
namespace {

struct PostedWork {
  std::mutex mutex;
  std::vector<std::function<void()>> queue;
  GSource* source = nullptr;
};

PostedWork& posted() {
  // Never destroyed: work may still be posted from other threads while the process ends.
  static auto* state = new PostedWork;
  return *state;
}

gboolean run_posted(GSource* source, GSourceFunc, gpointer) {
  // Disarmed before the queue is taken: a post from now on arms it again.
  g_source_set_ready_time(source, -1);
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(posted().mutex);
    batch.swap(posted().queue);
  }
  for (auto& work : batch) {
    try {
      work();
    } catch (...) {
      // An exception must not unwind through the C event loop.
    }
  }
  return G_SOURCE_CONTINUE;
}

GSourceFuncs posted_funcs = {nullptr, nullptr, run_posted, nullptr, nullptr, nullptr};

}  // namespace

void dispatch_to_event_loop(std::function<void()> work) {
  auto& state = posted();
  GSource* source;
  {
    std::lock_guard lock(state.mutex);
    if (!state.source) {
      state.source = g_source_new(&posted_funcs, sizeof(GSource));
      g_source_set_priority(state.source, G_PRIORITY_HIGH);
      g_source_set_name(state.source, "quillane posted work");
      // Work that runs a loop of its own still lets later posts through.
      g_source_set_can_recurse(state.source, TRUE);
      g_source_attach(state.source, g_main_context_default());
    }
    state.queue.push_back(std::move(work));
    source = state.source;
  }
  // A ready time in the past makes the source ready; set from another thread,
  // it wakes the loop's poll (and only once while it stays armed).
  g_source_set_ready_time(source, 0);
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
