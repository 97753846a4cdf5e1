// The application context: what the framework needs from the configuration
// record, built once on the context thread and read-only afterwards.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/bridge/dispatcher.hpp"
#include "core/bridge/permission_authority.hpp"
#include "window_config.hpp"
#include "window_system.hpp"

namespace quillane {

struct AppContext {
  std::string identifier;  // names the webview's data folder
  std::vector<WindowConfig> windows;
  IconImage default_window_icon;
  std::shared_ptr<const PermissionAuthority> authority;

  // The page's origin and the bridge's channel, as the window layer registers them.
  std::string asset_scheme;
  std::string ipc_scheme;
  // Given the application's dispatcher and the plugins' page scripts (in
  // plugin order, to run before the page's own script): the page's channels.
  std::function<PageChannels(std::shared_ptr<const Dispatcher>, const std::vector<std::string>&)> open_page;
};

}  // namespace quillane
