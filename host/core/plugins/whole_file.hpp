// Reading and writing a whole file for the fs commands. A replacing write
// goes to a temporary file in the same folder, is flushed and then renamed
// over the target, so a failed write never leaves a truncated or half-written
// file behind; an appending write that fails is cut back to its old length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fs_options.hpp"

namespace quillane {

struct FileFailure {
  enum class Stage { open, read, write };
  Stage stage;
  std::string error;  // the system's text
};

// The path is canonical (canonical_path); a link in its last component is
// refused, since a checked path must not lead elsewhere.
std::variant<std::vector<std::uint8_t>, FileFailure> read_whole_file(const std::filesystem::path& path);

std::optional<FileFailure> write_whole_file(const std::filesystem::path& path, const FsOptions& options,
                                            std::span<const std::uint8_t> bytes);

}  // namespace quillane
