// What both benchmark windows share: the host-side clock of each call, the
// "bench" message handler through which the page asks for those times and for
// the process's memory, the first-pixels signal of the home page, and the run
// of the in-page measurements once the home page is drawn.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace quillane::bench {

// Starts timing the host's part of every call on the channels named
// "quillane" (script message with reply) and "quillane-ipc" (scheme). Call
// before the first window is made.
void install_call_timing();

// Registers the "bench" handler and the home-page script on the view; once the
// home page is drawn, runs the measurements with mode ("bare" or "quillane")
// and *key (the run's invoke key, read when the measuring starts; empty for
// bare), prints one line
// "bench {json}" and closes the window.
void attach(WebKitWebView* view, GtkWindow* window, const std::string& mode, const std::string* key);

// Notes when the page's document is first asked for (from any thread), to
// tell the host's own start from the page's.
void note_document_request();

// For the bare window: what its "bench" handler answers to ["prepare"],
// run before the large answer is measured.
using Prepare = void (*)();
void set_prepare(Prepare prepare);

}  // namespace quillane::bench
