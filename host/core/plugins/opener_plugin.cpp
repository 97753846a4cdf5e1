/*
 * Runs the opener service's two commands. Each parses its arguments, refuses any `with` program
 * and checks the target against a scope before handing it to the DefaultAppOpener. open_path needs
 * admit_saved on the canonical path and open_admitted_folder on what it admits. open_url needs the
 * UrlScope to admit the URL. answer passes failures from the opener itself through as their text.
 */
#include "core/plugins/opener_plugin.hpp"

#include "core/bridge/arguments.hpp"
#include "core/plugins/canonical_path.hpp"

namespace quillane {
namespace {

// Builds the refusal text, e.g. "Not allowed to open url x with y" when with is set.
std::string not_allowed(std::string_view what, const std::string& target, const std::optional<std::string>& with) {
  std::string text = "Not allowed to open ";
  text.append(what).append(" ").append(target);
  if (with) text.append(" with ").append(*with);
  return text;
}

CommandResponse answer(Outcome<> opened) {
  if (!opened) return CommandResponse::fail(std::move(opened).failure());
  return CommandResponse::ok(nullptr);
}

}  // namespace

OpenerPlugin::OpenerPlugin(std::shared_ptr<const FileAccessScope> scope, UrlScope urls,
                           std::shared_ptr<DefaultAppOpener> opener, std::string page_script)
    : scope_(std::move(scope)), urls_(std::move(urls)), opener_(std::move(opener)), page_script_(std::move(page_script)) {}

bool OpenerPlugin::has_command(std::string_view command) const {
  return command == "open_path" || command == "open_url";
}

std::vector<std::string> OpenerPlugin::page_scripts() const {
  // An empty script means no page script is added.
  if (page_script_.empty()) return {};
  return {page_script_};
}

CommandResponse OpenerPlugin::run(std::string_view command, const CommandRequest& request) {
  if (command == "open_path") return open_path(request);
  if (command == "open_url") return open_url(request);
  return CommandResponse::fail("Command " + std::string(command) + " not found");
}

CommandResponse OpenerPlugin::open_path(const CommandRequest& request) {
  Arguments arguments("open_path", request.args);
  const auto path = arguments.required_string("path");
  const auto with = arguments.optional_string("with");
  if (arguments.failed()) return CommandResponse::fail(arguments.error());
  // No grant names a program, so any `with` is refused.
  if (with) return CommandResponse::fail(not_allowed("path", *path, with));
  // The canonical path is what gets opened, while a refusal shows the path as the page gave it.
  const auto resolved = canonical_path(std::filesystem::path(*path));
  const auto admitted = resolved ? scope_->admit_saved(*resolved) : std::nullopt;
  // The chosen folder must still be the one chosen: the opened program follows the path itself.
  if (!admitted || !open_admitted_folder(*admitted))
    return CommandResponse::fail(not_allowed("path", *path, with));
  return answer(opener_->open_path(*resolved));
}

CommandResponse OpenerPlugin::open_url(const CommandRequest& request) {
  Arguments arguments("open_url", request.args);
  const auto url = arguments.required_string("url");
  const auto with = arguments.optional_string("with");
  if (arguments.failed()) return CommandResponse::fail(arguments.error());
  // with is checked first, so a URL the scope admits is still refused when a program is named.
  if (with || !urls_.admits(*url)) return CommandResponse::fail(not_allowed("url", *url, with));
  return answer(opener_->open_url(*url));
}

}  // namespace quillane
