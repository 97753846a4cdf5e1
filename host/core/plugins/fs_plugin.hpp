// The file service "fs": read_file and write_file, bounded by the
// file-access scope. Every failure is a text; no failure touches a file
// outside the scope or leaves a partial file.
#pragma once

#include <memory>

#include "core/bridge/plugin.hpp"
#include "core/plugins/base_directories.hpp"
#include "core/plugins/file_access_scope.hpp"

namespace quillane {

class FsPlugin final : public Plugin {
 public:
  FsPlugin(std::shared_ptr<const FileAccessScope> scope, BaseDirectories directories);

  std::string_view name() const override { return "fs"; }
  bool has_command(std::string_view command) const override;
  CommandResponse run(std::string_view command, const CommandRequest& request) override;

 private:
  CommandResponse read_file(const CommandRequest& request) const;
  CommandResponse write_file(const CommandRequest& request) const;

  std::shared_ptr<const FileAccessScope> scope_;
  BaseDirectories directories_;
};

}  // namespace quillane
