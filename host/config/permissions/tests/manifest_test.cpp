/*
 * Checks the generated manifest table and the resolution built on it. It pins how many permissions
 * and groups each manifest holds and that each has a default group. It checks how single
 * permission identifiers resolve to allowed and denied command sets and scope entries. Finally,
 * resolving the main window's capability must give exactly the build-time allowed-command table
 * and the permission set's global scopes.
 */
#include <gtest/gtest.h>

#include "config/permissions/allowed_command_table.hpp"
#include "config/permissions/capability_resolution.hpp"
#include "config/permissions/main_window_capability.hpp"
#include "config/permissions/permission_manifest.hpp"
#include "config/permissions/permission_set.hpp"

namespace quillane {
namespace {

using Commands = std::set<std::string>;

// Only fs has groups; the totals afterwards cross-check the per-case sums.
TEST(ManifestTable, HoldsTheManifestsWithTheirPermissionsAndGroups) {
  struct Case {
    const char* name;
    std::size_t permissions;
    std::size_t groups;
  };
  const Case cases[] = {
      {"core", 0, 0},         {"core:app", 30, 0},  {"core:event", 8, 0},   {"core:image", 10, 0},
      {"core:menu", 44, 0},   {"core:path", 16, 0}, {"core:resources", 2, 0}, {"core:tray", 24, 0},
      {"core:webview", 36, 0}, {"core:window", 156, 0}, {"dialog", 10, 0}, {"fs", 140, 151},
      {"opener", 7, 0},       {"sql", 12, 0},
  };
  const ManifestTable& table = manifest_table();
  // The table holds 14 manifests and so do the cases, so no manifest goes unchecked.
  ASSERT_EQ(table.size(), 14u);
  std::size_t permissions = 0, groups = 0;
  for (const Case& c : cases) {
    const auto& manifest = table.at(c.name);
    EXPECT_EQ(manifest.permissions.size(), c.permissions) << c.name;
    EXPECT_EQ(manifest.groups.size(), c.groups) << c.name;
    // ASSERT ends the test before default_group is dereferenced while empty.
    ASSERT_TRUE(manifest.default_group) << c.name;
    EXPECT_EQ(manifest.default_group->identifier, "default");
    permissions += manifest.permissions.size();
    groups += manifest.groups.size();
  }
  // 30+8+10+44+16+2+24+36+156+10+140+7+12 gives 495.
  EXPECT_EQ(permissions, 495u);
  EXPECT_EQ(groups, 151u);
}

// Identifiers whose commands don't follow from their name: allow-write-file also allows open and
// write, the text-lines permission adds its _next command, ask and confirm both map to message,
// and deny-default, the webview-data denials and scope resolve to no commands. The core:window and
// core:app cases follow the plain rule for contrast.
TEST(ManifestTable, ResolvesThePermissionsThatBreakThePerCommandRule) {
  const ManifestTable& table = manifest_table();
  struct Case {
    const char* manifest;
    const char* identifier;
    Commands allowed;
    Commands denied;
  };
  const Case cases[] = {
      {"fs", "allow-write-file", {"write_file", "open", "write"}, {}},
      {"fs", "deny-write-file", {}, {"write_file"}},
      {"fs", "allow-read-text-file-lines", {"read_text_file_lines", "read_text_file_lines_next"}, {}},
      {"fs", "deny-read-text-file-lines", {}, {"read_text_file_lines"}},
      {"fs", "deny-default", {}, {}},
      {"fs", "deny-webview-data-linux", {}, {}},
      {"fs", "deny-webview-data-windows", {}, {}},
      {"fs", "scope", {}, {}},
      {"dialog", "allow-ask", {"message"}, {}},
      {"dialog", "allow-confirm", {"message"}, {}},
      {"dialog", "deny-confirm", {}, {"message"}},
      {"core:window", "allow-set-title", {"set_title"}, {}},
      {"core:app", "deny-app-hide", {}, {"app_hide"}},
  };
  for (const Case& c : cases) {
    const ResolvedPermission resolved = resolve_permission(table, c.manifest, c.identifier);
    EXPECT_EQ(resolved.commands_allowed, c.allowed) << c.manifest << ":" << c.identifier;
    EXPECT_EQ(resolved.commands_denied, c.denied) << c.manifest << ":" << c.identifier;
    // None of these identifiers carries scope entries.
    EXPECT_TRUE(resolved.scope_allowed.empty()) << c.identifier;
  }
  // An identifier the manifest lacks throws instead of resolving to nothing.
  EXPECT_THROW(resolve_permission(table, "fs", "allow-everything"), std::invalid_argument);
}

TEST(ManifestTable, ResolvesScopeFamiliesToTheirCommandsAndPaths) {
  const ManifestTable& table = manifest_table();
  const auto meta = resolve_permission(table, "fs", "allow-appdata-meta-recursive");
  EXPECT_EQ(meta.commands_allowed, (Commands{"read_dir", "stat", "lstat", "fstat", "exists", "size"}));
  // ordered_json keeps insertion order, so comparing the dump also fixes the order of entries.
  EXPECT_EQ(nlohmann::ordered_json(meta.scope_allowed).dump(), R"([{"path":"$APPDATA"},{"path":"$APPDATA/**"}])");

  const auto write = resolve_permission(table, "fs", "allow-appdata-write");
  EXPECT_EQ(write.commands_allowed.size(), 10u);
  EXPECT_EQ(nlohmann::ordered_json(write.scope_allowed).dump(), R"([{"path":"$APPDATA"},{"path":"$APPDATA/*"}])");

  const auto app = resolve_permission(table, "fs", "scope-app-index");
  EXPECT_EQ(nlohmann::ordered_json(app.scope_allowed).dump(),
            R"([{"path":"$APPCONFIG"},{"path":"$APPDATA"},{"path":"$APPLOCALDATA"},{"path":"$APPCACHE"},{"path":"$APPLOG"}])");
  // The recursive family gives twice the five entries of the index family.
  EXPECT_EQ(resolve_permission(table, "fs", "scope-app-recursive").scope_allowed.size(), 10u);
  EXPECT_EQ(resolve_permission(table, "fs", "scope-exe")
                .scope_allowed.front()
                .dump(),
            R"({"path":"$EXE"})");
}

// The allowed-command table is build-time data; this keeps it equal to what
// the manifests and the main window's capability resolve to.
TEST(MainWindowCapability, ResolvesToExactlyTheAllowedCommandTable) {
  // resolved.allowed maps each command name to its grant count, the same shape as the map built
  // from the table.
  const ResolvedCapability resolved = resolve_capability(manifest_table(), main_window_capability());
  std::map<std::string, int> table;
  for (const AllowedCommand& command : allowed_command_table()) table[std::string(command.name)] = command.grants;
  EXPECT_EQ(resolved.allowed, table);
  EXPECT_TRUE(resolved.denied.empty());

  std::map<std::string, int> per_area;
  for (const auto& [name, grants] : resolved.allowed) {
    // Skips the seven characters of "plugin:" up to the bar, so "plugin:fs|read_file" gives "fs";
    // every area other than the four plugins counts as core.
    const std::string area = name.substr(7, name.find('|') - 7);
    ++per_area[area == "dialog" || area == "opener" || area == "sql" || area == "fs" ? area : "core"];
  }
  // 92 + 3 + 3 + 6 + 4 = 108, the table's size.
  EXPECT_EQ(per_area, (std::map<std::string, int>{{"core", 92}, {"dialog", 3}, {"opener", 3}, {"sql", 6}, {"fs", 4}}));

  const PermissionSet set = build_permission_set();
  // Each resolved global scope must equal the set's allow list, with no deny entries, no denied
  // commands and no per-command scopes.
  ASSERT_EQ(resolved.global_scopes.size(), set.global_scopes.size());
  for (const auto& [area, entries] : resolved.global_scopes) {
    EXPECT_EQ(nlohmann::ordered_json(entries), nlohmann::ordered_json(set.global_scopes.at(area).allow)) << area;
    EXPECT_TRUE(set.global_scopes.at(area).deny.empty());
  }
  EXPECT_TRUE(set.denied.empty());
  EXPECT_TRUE(set.command_scopes.empty());
}

TEST(PermissionSet, GrantsTheDatabaseFileAndTheOpenerUrls) {
  const PermissionSet set = build_permission_set();
  ASSERT_EQ(set.file_access.size(), 1u);
  EXPECT_EQ(set.file_access[0].base_dir, 14);
  EXPECT_EQ(set.file_access[0].file, "seating.db");
  const UrlScope urls = set.opener_url_scope();
  // An https address and a mailto address are admitted; a file address is not.
  EXPECT_TRUE(urls.admits("https://example.org"));
  EXPECT_TRUE(urls.admits("mailto:a@b"));
  EXPECT_FALSE(urls.admits("file:///etc/passwd"));
}

}  // namespace
}  // namespace quillane
