// The one way back to the event-loop thread: work posted from any thread runs
// there once, soon; work never run (the loop ended first) is still released.
#pragma once

#include <functional>

namespace quillane::gtk {

void dispatch_to_event_loop(std::function<void()> work);

// Runs work at once when called on the event-loop thread, else dispatches it.
void run_on_event_loop(std::function<void()> work);

}  // namespace quillane::gtk
