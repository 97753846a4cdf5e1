#include "core/plugins/canonical_path.hpp"

#include <system_error>

namespace quillane {

std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.empty() || text.find('\0') != std::string::npos) return std::nullopt;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return std::nullopt;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  if (error) return std::nullopt;
  // weakly_canonical keeps a trailing separator ("dir/"); the file it names is the same.
  if (!resolved.has_filename() && resolved.has_parent_path() && resolved != resolved.root_path())
    resolved = resolved.parent_path();
  return resolved;
}

}  // namespace quillane
