// Where the window's webview may go. The window shows its own page and
// nothing else: a dropped file or link, a script or a link that would lead
// away from the page's origin, and every new window, are refused. Links the
// page opens outside go through the opener command instead.
#pragma once

#include <string>
#include <string_view>

namespace quillane {

enum class NavigationKind {
  in_place,    // the view itself would show the address
  new_window,  // a new window would show it
};

// True when `uri` lies on `page_origin` (e.g. "quillane://localhost"): the
// origin alone, or followed by a path, a query or a fragment.
bool is_page_address(std::string_view uri, std::string_view page_origin);

bool navigation_allowed(NavigationKind kind, std::string_view uri, std::string_view page_origin);

// The log line of a refused navigation.
std::string refused_navigation_text(NavigationKind kind, std::string_view uri);

}  // namespace quillane
