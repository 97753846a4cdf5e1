// The commands the window "main" may call, resolved at build time from the
// manifests and the window's capability, with how many grants each has.
#pragma once

#include <span>
#include <string_view>

namespace quillane {

struct AllowedCommand {
  std::string_view name;  // "plugin:" + area + "|" + command
  int grants;
};

// 108 commands, ordered by name.
std::span<const AllowedCommand> allowed_command_table();

}  // namespace quillane
