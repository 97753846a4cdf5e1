// The process entry and the start routine of the program.
#pragma once

#include <functional>

#include "gtk/gtk_window_system.hpp"

namespace quillane {

// The program's main routine: runs start_host_with(hooks). 0 when the window
// was closed; startup_failure_exit_code after a start-up failure, whose text
// it writes to standard error. Builds of the program that observe their own
// window (the probes) pass hooks; the shipped program passes none.
int host_main(const gtk::WindowHooks& hooks = {});

// Assembles the application, has the context built on the context thread,
// builds and runs it until the window is closed. Throws StartupFailure.
void start_host();

// start_host with the window layer's hooks set: for builds of the program that
// observe their own window (the smoke probe). The shipped program sets none.
void start_host_with(const gtk::WindowHooks& hooks);

}  // namespace quillane
