// The permission set: the four tables that decide which commands the page may
// call, and the grants that bound the file and opener commands. Built once at
// start-up from build-time data; never changed afterwards.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/plugins/glob_pattern.hpp"
#include "core/plugins/url_scope.hpp"

namespace quillane {

struct CommandGrant {
  // A remote grant admits pages from elsewhere whose URL matches; none here has one.
  struct Remote {
    std::vector<GlobPattern> urls;
  };
  std::optional<Remote> remote;  // nullopt: the local page only
  std::vector<GlobPattern> windows;
  std::vector<GlobPattern> webviews;
  std::optional<std::string> scope_reference;
};

struct Scope {
  std::vector<nlohmann::ordered_json> allow;
  std::vector<nlohmann::ordered_json> deny;
};

// One file granted to the fs commands from the start: a base-directory number and a name in it.
struct FileAccessGrant {
  int base_dir;
  std::string file;
};

struct PermissionSet {
  std::map<std::string, std::vector<CommandGrant>> allowed;  // full command name → grants
  std::map<std::string, std::vector<CommandGrant>> denied;
  std::map<std::string, Scope> command_scopes;
  std::map<std::string, Scope> global_scopes;  // area → scope for all its commands
  std::vector<FileAccessGrant> file_access;

  // The "url" entries of the opener area's global scope, compiled.
  UrlScope opener_url_scope() const;
};

// Throws std::invalid_argument when a pattern does not compile.
PermissionSet build_permission_set();

}  // namespace quillane
