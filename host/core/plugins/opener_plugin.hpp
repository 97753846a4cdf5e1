// The opener service "opener": open_path for files chosen in a save dialog
// during this run, open_url within the URL scope, both through the system's
// default application and never with a program the page names.
#pragma once

#include <memory>
#include <string>

#include "core/bridge/plugin.hpp"
#include "core/plugins/default_app_opener.hpp"
#include "core/plugins/file_access_scope.hpp"
#include "core/plugins/url_scope.hpp"

namespace quillane {

class OpenerPlugin final : public Plugin {
 public:
  // page_script: the link-click handler that sends clicked links to open_url.
  OpenerPlugin(std::shared_ptr<const FileAccessScope> scope, UrlScope urls, std::shared_ptr<DefaultAppOpener> opener,
               std::string page_script = {});

  std::string_view name() const override { return "opener"; }
  bool has_command(std::string_view command) const override;
  CommandResponse run(std::string_view command, const CommandRequest& request) override;
  std::vector<std::string> page_scripts() const override;

 private:
  CommandResponse open_path(const CommandRequest& request);
  CommandResponse open_url(const CommandRequest& request);

  std::shared_ptr<const FileAccessScope> scope_;
  UrlScope urls_;
  std::shared_ptr<DefaultAppOpener> opener_;
  std::string page_script_;
};

}  // namespace quillane
