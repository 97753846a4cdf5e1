/*
 * Serves the dialog commands. open and save parse their options into a chooser request and run the
 * chooser. Each returned file is then added to the shared file-access scope with the origin
 * matching the command, so later file commands admit it. message reads message, title and kind and
 * shows them. run routes by command name, so has_command must name the same three commands.
 */
#include "core/plugins/dialog_plugin.hpp"

#include "core/bridge/arguments.hpp"
#include "core/plugins/file_dialog_options.hpp"

namespace quillane {

DialogPlugin::DialogPlugin(std::shared_ptr<FileAccessScope> scope, std::shared_ptr<FileChooser> chooser,
                           std::shared_ptr<MessageDialog> messages, std::string page_script)
    : scope_(std::move(scope)),
      chooser_(std::move(chooser)),
      messages_(std::move(messages)),
      page_script_(std::move(page_script)) {}

bool DialogPlugin::has_command(std::string_view command) const {
  return command == "open" || command == "save" || command == "message";
}

std::vector<std::string> DialogPlugin::page_scripts() const {
  // An empty script means none, so the plugin adds nothing to the page.
  if (page_script_.empty()) return {};
  return {page_script_};
}

void DialogPlugin::on_exit() {
  chooser_->abandon();
  messages_->abandon();
}

CommandResponse DialogPlugin::run(std::string_view command, const CommandRequest& request) {
  if (command == "open" || command == "save") return choose(command, request);
  if (command == "message") return message(request);
  // Reached only for a name has_command rejects.
  return CommandResponse::fail("Command " + std::string(command) + " not found");
}

CommandResponse DialogPlugin::choose(std::string_view command, const CommandRequest& request) {
  Arguments arguments(command, request.args);
  const Json* options = arguments.required("options");
  if (arguments.failed()) return CommandResponse::fail(arguments.error());
  const auto kind = command == "save" ? FileChooserRequest::Kind::save : FileChooserRequest::Kind::open;
  // A null options value parses to a request with every default.
  const auto parsed = parse_file_dialog_options(*options, kind);
  if (!parsed) return CommandResponse::fail(invalid_args_text("options", command, parsed.failure()));

  const auto& chooser_request = *parsed;
  const auto picked = chooser_->choose(chooser_request);
  // A cancelled dialog (nullopt) or an empty pick answers null rather than an empty string or
  // list, and adds nothing to the scope.
  if (!picked || picked->empty()) return CommandResponse::ok(nullptr);

  const auto origin = kind == FileChooserRequest::Kind::save ? FileAccessScope::Origin::save_dialog
                                                             : FileAccessScope::Origin::open_dialog;
  // Files join the scope before the reply, so the page can use a returned path right away. A file
  // whose folder cannot be found is skipped by add_pick but still returned.
  for (const auto& file : *picked) scope_->add_pick(file, origin);
  // Without multiple only the first path is returned, as a string; with multiple the reply is a
  // list even when one file was picked.
  if (!chooser_request.multiple) return CommandResponse::ok(picked->front().string());
  Json paths = Json::array();
  for (const auto& file : *picked) paths.push_back(file.string());
  return CommandResponse::ok(std::move(paths));
}

CommandResponse DialogPlugin::message(const CommandRequest& request) {
  Arguments arguments("message", request.args);
  MessageRequest message;
  // Each getter records its failure in arguments, so all three are read before the single failed()
  // check. A missing message yields that error and shows nothing.
  if (auto text = arguments.required_string("message")) message.message = std::move(*text);
  if (auto title = arguments.optional_string("title")) message.title = std::move(*title);
  if (auto kind = arguments.optional_string("kind")) message.kind = std::move(*kind);
  if (arguments.failed()) return CommandResponse::fail(arguments.error());
  // The reply is null whatever the user does with the dialog; nothing is carried back to the page.
  messages_->show(message);
  return CommandResponse::ok(nullptr);
}

}  // namespace quillane
