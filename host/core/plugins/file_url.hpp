// "file:" URLs as the fs commands take them in place of a path.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillane {

bool is_file_url(std::string_view text);

// The local file a "file://" URL names (host empty or "localhost"), its
// %-escapes decoded; nullopt for any other form.
std::optional<std::filesystem::path> file_url_to_path(std::string_view url);

}  // namespace quillane
