// FsOptions: how read_file and write_file take their path and open their file.
#pragma once

#include <optional>
#include <string>

#include "core/bridge/command.hpp"
#include "core/bridge/outcome.hpp"

namespace quillane {

struct FsOptions {
  std::optional<int> base_dir;  // 1..23
  bool append = false;
  bool create = true;
  bool create_new = false;
  std::optional<unsigned> mode;  // accepted, not applied: new files take the user's umask
};

// The options, or the reason they are not of FsOptions' shape. Unknown members
// are ignored; a null member counts as absent.
Outcome<FsOptions> parse_fs_options(const Json& value);

// write_file's header "options": absent, not JSON, or not of the shape (such
// as the page's "undefined") all count as no options.
FsOptions fs_options_from_header(const std::optional<std::string>& header);

}  // namespace quillane
