// Opening a file or URL with the system's default application: GIO in the
// program, a recording fake in tests. Nothing here passes through a shell.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillane {

class DefaultAppOpener {
 public:
  virtual ~DefaultAppOpener() = default;
  // nullopt once the system has taken the request; otherwise its failure text.
  virtual std::optional<std::string> open_path(const std::filesystem::path& file) = 0;
  virtual std::optional<std::string> open_url(const std::string& url) = 0;
};

}  // namespace quillane
