// Every setting of the program that is fixed when it is built: identity, the
// one window and its page, the page's content security policy, icons and the
// package information. Nothing reads settings at run time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/app/window_config.hpp"

namespace quillane {

struct SemanticVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;

  // "MAJOR.MINOR.PATCH" in decimal; throws std::invalid_argument otherwise.
  static SemanticVersion parse(std::string_view text);
  std::string to_string() const;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string description;
};

struct ConfigurationRecord {
  std::string product_name;
  SemanticVersion version;
  std::string identifier;  // names the application folders
  // Window settings the record does not state keep the framework's values.
  std::vector<WindowConfig> windows;

  // The page's origin and the command channel's, as the webview sees them.
  std::string page_scheme;  // "quillane"
  std::string page_origin;  // "quillane://localhost"
  std::string ipc_scheme;   // "quillane-ipc"
  std::string ipc_origin;   // "quillane-ipc://localhost"

  std::string content_security_policy;
  std::vector<std::string> icon_files;  // for packaging; the host does not read them

  const WindowConfig& main_window() const;  // the window labelled "main"
  std::string ipc_base_url() const;         // ipc_origin + "/"
};

// The application's identity, which also names its folders (the settings and
// data folder, the webview's data).
inline constexpr std::string_view application_identifier = "com.quillane.app";

// The record as built into this program.
ConfigurationRecord configuration_record();

PackageInfo package_info(const ConfigurationRecord& record);

}  // namespace quillane
