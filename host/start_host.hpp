// The process entry and the start routine of the program.
#pragma once

#include <functional>

#include "gtk/gtk_window_system.hpp"

namespace quillane {

// The program's main routine: runs start_host(hooks). 0 when the window was
// closed; startup_failure_exit_code after a start-up failure, whose text it
// writes to standard error. Builds of the program that observe their own
// window (the probes, the window bench) pass hooks; the shipped program
// passes none.
int host_main(const gtk::WindowHooks& hooks = {});

// Builds the host on the GTK platform under the configured origin, with the
// window layer's hooks set, and runs it until the window is closed. Throws
// StartupFailure.
void start_host(const gtk::WindowHooks& hooks = {});

}  // namespace quillane
