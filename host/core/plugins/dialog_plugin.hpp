// The dialog service "dialog": open and save through the native file
// chooser, and message for the page's window.alert. Every picked or chosen
// file joins the file-access scope for the rest of the run.
#pragma once

#include <memory>
#include <string>

#include "core/bridge/plugin.hpp"
#include "core/plugins/file_access_scope.hpp"
#include "core/plugins/native_dialogs.hpp"

namespace quillane {

class DialogPlugin final : public Plugin {
 public:
  // page_script: the script that redirects the page's alert and confirm.
  DialogPlugin(std::shared_ptr<FileAccessScope> scope, std::shared_ptr<FileChooser> chooser,
               std::shared_ptr<MessageDialog> messages, std::string page_script = {});

  std::string_view name() const override { return "dialog"; }
  bool has_command(std::string_view command) const override;
  CommandResponse run(std::string_view command, const CommandRequest& request) override;
  std::vector<std::string> page_scripts() const override;
  // No dialog can be answered once the event loop has ended: their tasks are let go.
  void on_exit() override;

 private:
  CommandResponse choose(std::string_view command, const CommandRequest& request);
  CommandResponse message(const CommandRequest& request);

  std::shared_ptr<FileAccessScope> scope_;
  std::shared_ptr<FileChooser> chooser_;
  std::shared_ptr<MessageDialog> messages_;
  std::string page_script_;
};

}  // namespace quillane
