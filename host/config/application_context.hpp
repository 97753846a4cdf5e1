// What build_context hands the application framework: the configuration
// record and everything the framework serves or checks with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "configuration_record.hpp"
#include "core/assets/content_security_policy.hpp"
#include "core/assets/embedded_asset_table.hpp"
#include "core/bridge/permission_authority.hpp"
#include "window_icon.hpp"

namespace quillane {

struct ApplicationContext {
  ConfigurationRecord config;
  PackageInfo package;
  const WindowIcon* default_window_icon = nullptr;
  const EmbeddedAssetTable* assets = nullptr;
  std::vector<std::string> global_script_digests;
  DocumentDigestTable document_digests;
  std::shared_ptr<const PermissionAuthority> authority;
};

}  // namespace quillane
