/*
 * Builds the argument-failure texts plugins answer with, e.g. "invalid args `db` for command
 * `load`: command load missing required key db".
 */
#include "core/bridge/plugin.hpp"

namespace quillane {

std::string invalid_args_text(std::string_view arg, std::string_view command, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(arg).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

std::string missing_key_reason(std::string_view command, std::string_view arg) {
  std::string text = "command ";
  text.append(command).append(" missing required key ").append(arg);
  return text;
}

}  // namespace quillane
