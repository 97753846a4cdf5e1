// The one assembly of the host: the window and the test host both build
// theirs here, so the test host cannot drift from the program it stands in
// for. They differ only in the platform they plug in and the origin.
#pragma once

#include <memory>
#include <string>

#include "assembly/host_platform.hpp"
#include "core/app/app.hpp"

namespace quillane {

struct BuiltHost {
  std::unique_ptr<App> app;  // run() serves until the last window closes, then the plugins exit
  std::string invoke_key;    // the run's key, which every call of the page carries
};

// The page's own scheme and the IPC scheme, as the configuration record
// names them: the window's origin.
HostOrigin configured_origin();

// The plugins in the order the page expects them (host_plugins), the context
// built on the context thread (build_context), then the application on the
// platform's window system: the dispatcher made and the plugins initialised.
// Throws StartupFailure.
BuiltHost build_host(const HostPlatform& platform, const HostOrigin& origin);

}  // namespace quillane
