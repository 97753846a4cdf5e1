// The application context: what the framework needs from the configuration
// record, built once on the context thread and read-only afterwards.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/window_config.hpp"
#include "core/app/window_system.hpp"
#include "core/bridge/dispatcher.hpp"
#include "core/bridge/permission_authority.hpp"

namespace quillane {

struct AppContext {
  std::string identifier;  // names the webview's data folder
  std::vector<WindowConfig> windows;
  WindowIcon default_window_icon;
  std::shared_ptr<const PermissionAuthority> authority;

  // The page's origin and the bridge's channel, as the window layer registers them.
  std::string asset_scheme;
  std::string ipc_scheme;
  AssetHandler assets;
  // Given the application's dispatcher, the handler that carries the page's calls to it.
  std::function<IpcHandler(std::shared_ptr<const Dispatcher>)> connect_bridge;
  // Called once the windows are closed, before the plugins exit: no page
  // will fetch what the bridge still holds for one.
  std::function<void()> pages_gone;
  // Called when one webview's page gives way to another document.
  std::function<void(const std::string& webview_label)> page_gone;
};

}  // namespace quillane
