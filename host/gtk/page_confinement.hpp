// Keeps a window's webview on its own page: the view takes no drops, every
// navigation away from the page's origin is refused and no new window opens.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quillane::gtk {

void confine_to_page(WebKitWebView* view, const std::string& page_origin);

}  // namespace quillane::gtk
