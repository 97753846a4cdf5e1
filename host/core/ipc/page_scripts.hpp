// Texts of the scripts the host places into every page before the page's own
// script runs, each the compiled page/platform/injected/ source called in a
// block of its own. All of them reach the host only through __QUILLANE_IPC__.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillane {

// Defines globalThis.__QUILLANE_IPC__ (the transport of page/platform/invoke.ts)
// speaking docs/ipc.md to ipc_base_url with the run's key.
std::string bridge_script(std::string_view ipc_base_url, std::string_view invoke_key);

// window.alert → "plugin:dialog|message" (not awaited), window.confirm →
// "plugin:dialog|confirm" (answers a promise).
std::string dialog_page_script();

// Opens http(s)/mailto/tel links that would open a new window (target
// "_blank", or Ctrl/Shift held) through "plugin:opener|open_url".
std::string link_click_script();

// One script from several, each in its own block so one failing does not
// stop the rest: the bridge first, then the plugins' scripts in plugin order.
std::string join_page_scripts(const std::vector<std::string>& scripts);

}  // namespace quillane
