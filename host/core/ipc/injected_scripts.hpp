// The scripts the host places in every page it serves, as the page's build
// compiled them from page/platform/injected/ (embedded at the host's build).
// Each defines top-level functions only; page_scripts.hpp calls them.
#pragma once

#include <string_view>

namespace quillane {

extern const std::string_view injected_bridge;       // createHostTransport, installHostBridge(base, key)
extern const std::string_view injected_dialogs;      // installDialogs()
extern const std::string_view injected_link_clicks;  // installLinkClicks()

}  // namespace quillane
