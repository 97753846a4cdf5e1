#include "core/ipc/page_scripts.hpp"

#include <nlohmann/json.hpp>

#include "core/ipc/injected_scripts.hpp"

namespace quillane {
namespace {

// A JS string literal that is also safe inside an inline <script> element.
std::string js_string(std::string_view text) {
  auto literal = nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  for (std::size_t at = literal.find("</"); at != std::string::npos; at = literal.find("</", at + 3))
    literal.replace(at, 2, "<\\/");
  return literal;
}

// A compiled script's functions, called in a block of their own so nothing
// leaks into the page's global scope.
std::string call_in_block(std::string_view prelude, std::string_view script, std::string_view call) {
  std::string text = "(() => {\n";
  text += prelude;
  text += script;
  text += "\n";
  text += call;
  text += "\n})();";
  return text;
}

}  // namespace

std::string bridge_script(std::string_view ipc_base_url, std::string_view invoke_key) {
  const std::string prelude = "  const base = " + js_string(ipc_base_url) + ";\n  const key = " + js_string(invoke_key) + ";\n";
  return call_in_block(prelude, injected_bridge, "installHostBridge(base, key);");
}

std::string dialog_page_script() { return call_in_block({}, injected_dialogs, "installDialogs();"); }

std::string link_click_script() { return call_in_block({}, injected_link_clicks, "installLinkClicks();"); }

std::string join_page_scripts(const std::vector<std::string>& scripts) {
  std::string joined;
  for (const auto& script : scripts) {
    if (script.empty()) continue;
    joined += "try {\n" + script + "\n} catch (error) {\n  console.error(error);\n}\n";
  }
  return joined;
}

}  // namespace quillane
