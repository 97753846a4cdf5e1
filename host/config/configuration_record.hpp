// Every setting of the program that is fixed when it is built: identity, the
// one window and its page, the page's content security policy, icons and the
// package information. Nothing reads settings at run time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A window as the record describes it. The defaults are the framework's
// values for a setting that is absent, so a record states only what differs.
struct WindowRecord {
  std::string label;
  bool create = true;
  std::string url = "index.html";  // application path inside the page's origin
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height;
  std::optional<double> max_width, max_height;
  std::optional<double> x, y;  // unset: the system chooses
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool drag_drop_enabled = true;
  bool general_autofill_enabled = true;
  bool allow_link_preview = true;
  bool use_https_scheme = false;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool scripts_disabled = false;
  bool devtools = false;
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
  std::vector<WindowRecord> windows;

  // The page's origin and the command channel's, as the webview sees them.
  std::string page_scheme;  // "quillane"
  std::string page_origin;  // "quillane://localhost"
  std::string ipc_scheme;   // "quillane-ipc"
  std::string ipc_origin;   // "quillane-ipc://localhost"

  std::string content_security_policy;
  std::vector<std::string> icon_files;  // for packaging; the host does not read them

  const WindowRecord& main_window() const;  // the window labelled "main"
  std::string page_url(const WindowRecord& window) const;  // origin + "/" + its url
  std::string ipc_base_url() const;                        // ipc_origin + "/"
};

// The record as built into this program.
ConfigurationRecord configuration_record();

PackageInfo package_info(const ConfigurationRecord& record);

}  // namespace quillane
