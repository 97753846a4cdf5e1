/*
 * Builds the fixed table of permission manifests for the core areas and for the dialog, fs, opener
 * and sql plugins. Most manifests start from per_command, which makes one allow and one deny
 * permission per command, and then get a default group of chosen allow permissions. dialog, opener
 * and fs add aliases, URL or path scope permissions and groups on top of that. The "core" manifest
 * holds only a default group of qualified references into each core area's default. manifest_table
 * builds the table on its first call and hands out the same object afterwards;
 * capability_resolution looks manifests up in it by name.
 */
#include "config/permissions/permission_manifest.hpp"

#include <string_view>

#include "core/bridge/ascii.hpp"

namespace quillane {
namespace {

using Names = std::vector<std::string>;

// Permission identifiers use dashes where command names use underscores: "read_text_file" becomes
// "read-text-file".
std::string dashed(std::string_view command) {
  std::string text(command);
  for (char& c : text)
    if (c == '_') c = '-';
  return text;
}

// Assigns by identifier, so adding an identifier a second time replaces the earlier permission.
void add(PermissionManifest& manifest, Permission permission) {
  manifest.permissions[permission.identifier] = std::move(permission);
}

// The per-command rule: "allow-{command}" and "deny-{command}" for each command.
PermissionManifest per_command(const Names& commands) {
  // Example: {"close"} yields "allow-close", which allows close, and "deny-close", which denies
  // it; neither carries a scope.
  PermissionManifest manifest;
  for (const auto& command : commands) {
    add(manifest, {"allow-" + dashed(command), {command}, {}, std::nullopt});
    add(manifest, {"deny-" + dashed(command), {}, {command}, std::nullopt});
  }
  return manifest;
}

void set_default(PermissionManifest& manifest, Names members) {
  // The default group gets an empty description.
  manifest.default_group = PermissionGroup{"default", "", std::move(members)};
}

// A default group written as command names stands for their allow permissions.
Names allow_of(const Names& commands) {
  // Example: "set_app_theme" becomes the member "allow-set-app-theme".
  Names members;
  for (const auto& command : commands) members.push_back("allow-" + dashed(command));
  return members;
}

// Every command gets an allow and a deny permission, but the default covers only the listed
// subset. For "core:app" that leaves, for instance, "app_hide" and "set_app_theme" out of the
// default.
PermissionManifest core_area(const Names& commands, const Names& defaults) {
  PermissionManifest manifest = per_command(commands);
  set_default(manifest, allow_of(defaults));
  return manifest;
}

PermissionManifest core_manifest() {
  PermissionManifest manifest;
  // Each member is qualified, so resolving "core:default" walks into every core area's own default
  // group through collect's colon branch.
  set_default(manifest, {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
                         "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
                         "core:tray:default"});
  return manifest;
}

PermissionManifest app_manifest() {
  return core_area({"app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
                    "identifier", "name", "register_listener", "remove_data_store", "remove_listener",
                    "set_app_theme", "set_dock_visibility", "supports_multiple_windows", framework_version_command,
                    "version"},
                   {"version", "name", framework_version_command, "identifier", "bundle_type", "register_listener",
                    "remove_listener", "supports_multiple_windows"});
}

// Menu and tray use the same list for commands and defaults, so their default allows every
// command.
const Names menu_commands = {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                             "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                             "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                             "set_checked", "set_enabled", "set_icon", "set_text", "text"};

const Names tray_commands = {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                             "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                             "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"};

PermissionManifest webview_manifest() {
  return core_area({"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
                    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
                    "set_webview_background_color", "set_webview_focus", "set_webview_position", "set_webview_size",
                    "set_webview_zoom", "webview_close", "webview_hide", "webview_position", "webview_show",
                    "webview_size"},
                   {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"});
}

PermissionManifest window_manifest() {
  return core_area(
      {"activity_name", "available_monitors", "center", "close", "create", "current_monitor", "cursor_position",
       "destroy", "get_all_windows", "hide", "inner_position", "inner_size", "internal_toggle_maximize",
       "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
       "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize",
       "minimize", "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "request_user_attention",
       "scale_factor", "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color",
       "set_badge_count", "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab",
       "set_cursor_icon", "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects",
       "set_enabled", "set_focus", "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events",
       "set_max_size", "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position",
       "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size",
       "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
       "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "theme", "title",
       "toggle_maximize", "unmaximize", "unminimize"},
      {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
       "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
       "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
       "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme",
       "is_always_on_top", "activity_name", "scene_identifier", "internal_toggle_maximize"});
}

// "ask" and "confirm" are aliases: their allow and deny permissions both act on the "message"
// command.
PermissionManifest dialog_manifest() {
  PermissionManifest manifest = per_command({"message", "open", "save"});
  for (const char* alias : {"ask", "confirm"}) {
    add(manifest, {std::string("allow-") + alias, {"message"}, {}, std::nullopt});
    add(manifest, {std::string("deny-") + alias, {}, {"message"}, std::nullopt});
  }
  set_default(manifest, {"allow-message", "allow-save", "allow-open"});
  return manifest;
}

PermissionManifest opener_manifest() {
  PermissionManifest manifest = per_command({"open_path", "open_url", "reveal_item_in_dir"});
  std::vector<nlohmann::ordered_json> urls;
  // Each pattern becomes an object {"url": pattern}, the shape that opener_url_scope in
  // permission_set picks out.
  for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) urls.push_back({{"url", pattern}});
  // This permission allows no command; it carries only the URL scope, which reaches a capability
  // through the default group.
  add(manifest, {"allow-default-urls", {}, {}, std::move(urls)});
  set_default(manifest, {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"});
  return manifest;
}

PermissionManifest sql_manifest() {
  PermissionManifest manifest = per_command({"backup", "close", "execute", "load", "restore", "select"});
  // The default covers close, load and select; execute, backup and restore need their own allow
  // permissions.
  set_default(manifest, {"allow-close", "allow-load", "allow-select"});
  return manifest;
}

// Each pattern becomes an object {"path": pattern}.
std::vector<nlohmann::ordered_json> paths(const Names& patterns) {
  std::vector<nlohmann::ordered_json> entries;
  for (const auto& pattern : patterns) entries.push_back({{"path", pattern}});
  return entries;
}

// Upper-cases one character at a time with ascii_upper, so "appdata" becomes "APPDATA".
std::string upper(std::string text) {
  for (char& c : text) c = ascii_upper(c);
  return text;
}

PermissionManifest fs_manifest() {
  PermissionManifest manifest = per_command(
      {"copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read", "read_dir",
       "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "remove", "rename", "seek",
       "size", "start_accessing_security_scoped_resource", "stat", "stop_accessing_security_scoped_resource",
       "truncate", "unwatch", "watch", "write", "write_file", "write_text_file"});
  // Two allow permissions reach further than their command; their deny counterparts do not.
  manifest.permissions["allow-read-text-file-lines"].commands_allowed = {"read_text_file_lines",
                                                                         "read_text_file_lines_next"};
  manifest.permissions["allow-write-file"].commands_allowed = {"write_file", "open", "write"};

  // Each entry becomes a permission that allows the listed commands and carries no scope. The
  // three entries with empty lists allow no command at all.
  const std::pair<const char*, Names> command_sets[] = {
      {"read-all", {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
                    "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch", "unwatch"}},
      {"read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"}},
      {"read-files", {"read_file", "read", "open", "read_text_file", "read_text_file_lines",
                      "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists"}},
      {"read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}},
      {"write-all", {"mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write",
                     "write_file", "write_text_file"}},
      {"write-files", {"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
                       "write_text_file"}},
      {"create-app-specific-dirs", {"mkdir"}},
      {"read-app-specific-dirs-recursive", {"read_dir", "read_file", "read_text_file", "read_text_file_lines",
                                            "read_text_file_lines_next", "exists"}},
      {"deny-webview-data-linux", {}},
      {"deny-webview-data-windows", {}},
      {"scope", {}},
  };
  for (const auto& [identifier, commands] : command_sets) add(manifest, {identifier, commands, {}, std::nullopt});

  const Names families = {"appcache", "appconfig", "appdata", "applocaldata", "applog", "audio", "cache", "config",
                          "data", "desktop", "document", "download", "exe", "font", "home", "localdata", "log",
                          "picture", "public", "resource", "runtime", "temp", "template", "video"};
  for (const auto& family : families) {
    const std::string variable = "$" + upper(family);
    add(manifest, {"scope-" + family, {}, {}, paths({variable, variable + "/*"})});
    add(manifest, {"scope-" + family + "-index", {}, {}, paths({variable})});
    add(manifest, {"scope-" + family + "-recursive", {}, {}, paths({variable, variable + "/**"})});
  }
  const Names app_folders = {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"};
  Names plain, recursive;
  // The "app" scopes span five folders: ten entries for the plain and recursive scopes, and five
  // for the index scope.
  for (const auto& folder : app_folders) {
    plain.insert(plain.end(), {folder, folder + "/*"});
    recursive.insert(recursive.end(), {folder, folder + "/**"});
  }
  add(manifest, {"scope-app", {}, {}, paths(plain)});
  add(manifest, {"scope-app-index", {}, {}, paths(app_folders)});
  add(manifest, {"scope-app-recursive", {}, {}, paths(recursive)});

  // Groups live in their own map, but collect checks permissions first, so a group name must not
  // match a permission identifier if the group is to be reached.
  auto group = [&manifest](const std::string& identifier, Names members) {
    manifest.groups[identifier] = PermissionGroup{identifier, "", std::move(members)};
  };
  group("deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"});
  Names all_families = families;
  all_families.push_back("app");
  // Each of the 25 families, "app" included, gets six groups, each pairing a command set with a
  // scope. Read and write use the plain or the recursive scope, and meta uses the index or the
  // recursive scope. For example, "allow-home-read" is "read-all" plus "scope-home".
  for (const auto& family : all_families) {
    const std::string scope = "scope-" + family;
    group("allow-" + family + "-read", {"read-all", scope});
    group("allow-" + family + "-read-recursive", {"read-all", scope + "-recursive"});
    group("allow-" + family + "-write", {"write-all", scope});
    group("allow-" + family + "-write-recursive", {"write-all", scope + "-recursive"});
    group("allow-" + family + "-meta", {"read-meta", scope + "-index"});
    group("allow-" + family + "-meta-recursive", {"read-meta", scope + "-recursive"});
  }
  // The fs default brings mkdir, the recursive read commands and the "deny-default" group; none of
  // these members carries a scope.
  set_default(manifest, {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"});
  return manifest;
}

// The keys are the manifest names that references use. The "core:" areas are turned into command
// areas without that prefix by command_area.
ManifestTable build() {
  ManifestTable table;
  table["core"] = core_manifest();
  table["core:app"] = app_manifest();
  table["core:event"] = core_area({"emit", "emit_to", "listen", "unlisten"}, {"listen", "unlisten", "emit", "emit_to"});
  table["core:image"] = core_area({"from_bytes", "from_path", "new", "rgba", "size"},
                                  {"new", "from_bytes", "from_path", "rgba", "size"});
  table["core:menu"] = core_area(menu_commands, menu_commands);
  table["core:path"] = core_area(
      {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
      {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"});
  table["core:resources"] = core_area({"close"}, {"close"});
  table["core:tray"] = core_area(tray_commands, tray_commands);
  table["core:webview"] = webview_manifest();
  table["core:window"] = window_manifest();
  table["dialog"] = dialog_manifest();
  table["fs"] = fs_manifest();
  table["opener"] = opener_manifest();
  table["sql"] = sql_manifest();
  return table;
}

}  // namespace

const ManifestTable& manifest_table() {
  // A function-local static is initialized once, on first call, and that initialization is
  // thread-safe in standard C++. The returned reference stays valid until the program exits.
  static const ManifestTable table = build();
  return table;
}

}  // namespace quillane
