// Opening a file or URL with the system's default application: GIO in the
// program, a recording fake in tests. Nothing here passes through a shell.
#pragma once

#include <filesystem>
#include <string>

#include "core/bridge/outcome.hpp"

namespace quillane {

class DefaultAppOpener {
 public:
  virtual ~DefaultAppOpener() = default;
  // Done once the system has taken the request; otherwise the system's failure text.
  virtual Outcome<> open_path(const std::filesystem::path& file) = 0;
  virtual Outcome<> open_url(const std::string& url) = 0;
};

}  // namespace quillane
