/*
 * Refuses a command unless it comes from the window labelled main on a page whose origin is one of
 * the given local origins. A refusal names the command in the ACL message.
 */
#include "main_window_authority.hpp"

#include <algorithm>

namespace quillane {

bool is_local_page(std::string_view url, const std::vector<std::string>& origins) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return false;
  const auto origin = url.substr(0, url.find_first_of("/?#", scheme_end + 3));
  return std::find(origins.begin(), origins.end(), origin) != origins.end();
}

MainWindowAuthority::MainWindowAuthority(std::vector<std::string> local_origins)
    : local_origins_(std::move(local_origins)) {}

std::optional<std::string> MainWindowAuthority::refuse(const CommandRequest& request) const {
  const auto& context = request.context;
  if (context.window_label == "main" && is_local_page(context.page_url, local_origins_)) return std::nullopt;
  return "Command " + request.name + " not allowed by ACL";
}

std::shared_ptr<const PermissionAuthority> make_permission_authority(std::vector<std::string> local_origins) {
  return std::make_shared<MainWindowAuthority>(std::move(local_origins));
}

}  // namespace quillane
