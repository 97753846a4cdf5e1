// The one way back to the event-loop thread: work posted from any thread runs
// there once, soon, in the order posted.
//
// Posted work waits in one queue served by one source on the default main
// context at high priority: a post wakes the loop at once, and the work runs
// ahead of input and painting instead of behind them. A post costs a lock and,
// when the queue was empty, one wake-up; no source is made per post.
#pragma once

#include <functional>

namespace quillane::gtk {

void dispatch_to_event_loop(std::function<void()> work);

// Runs work at once when called on the event-loop thread, else dispatches it.
void run_on_event_loop(std::function<void()> work);

}  // namespace quillane::gtk
