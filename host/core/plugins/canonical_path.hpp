// The one spelling of a path that scope checks compare: absolute, with every
// symbolic link, "." and ".." of the existing part resolved by the system.
#pragma once

#include <filesystem>
#include <optional>

namespace quillane {

// nullopt when the text cannot name a file here: empty, an embedded NUL
// (the system would read a shorter path than the one checked), or a path the
// system refuses to resolve (too long, a loop of links, no right to look).
std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path);

}  // namespace quillane
