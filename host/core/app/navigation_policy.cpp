/*
 * Decides whether a webview navigation stays on the page's origin, and words the log line for a
 * refused one. Only in-place navigations to that origin pass; every new window is refused.
 */
#include "core/app/navigation_policy.hpp"

namespace quillane {

bool is_page_address(std::string_view uri, std::string_view page_origin) {
  // An empty origin matches nothing.
  if (page_origin.empty() || !uri.starts_with(page_origin)) return false;
  // "quillane://localhost.example/" or "quillane://localhost@example/" name another host.
  const std::string_view rest = uri.substr(page_origin.size());
  // After the origin, only the end, a path, a query or a fragment may follow, so a port such as
  // ":81" is refused too.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool navigation_allowed(NavigationKind kind, std::string_view uri, std::string_view page_origin) {
  return kind == NavigationKind::in_place && is_page_address(uri, page_origin);
}

std::string refused_navigation_text(NavigationKind kind, std::string_view uri) {
  std::string text = kind == NavigationKind::new_window ? "quillane host: refused a new window for "
                                                        : "quillane host: the window stays on its page, refused ";
  // A data address can be megabytes long; the log keeps its start.
  constexpr std::size_t shown = 200;
  if (uri.empty()) return text + "an empty address";
  text += uri.substr(0, shown);
  // A 250-character address logs its first 200 characters followed by "...".
  if (uri.size() > shown) text += "...";
  return text;
}

}  // namespace quillane
