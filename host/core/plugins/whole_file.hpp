// Reading and writing a whole file for the fs commands. A replacing write
// goes to a temporary file in the same folder, is flushed and then renamed
// over the target, so a failed write never leaves a truncated or half-written
// file behind; an appending write that fails is cut back to its old length.
// Both reach the file through its admitted folder (open_admitted_folder), and
// never through a link in its last component.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/bridge/outcome.hpp"
#include "core/plugins/file_access_scope.hpp"
#include "core/plugins/fs_options.hpp"

namespace quillane {

// The failure texts name the file as the command did (shown): "failed to open
// file at path: {shown} with error: {the system's text}", and the same for
// read and write; "forbidden path: {shown}" when a picked folder was replaced
// after the check.

// Only a regular file is read: a pipe or a device could keep the read waiting
// or never end it, so they are refused without waiting on them.
Outcome<std::vector<std::uint8_t>> read_whole_file(const AdmittedFile& file, const std::filesystem::path& shown);

// A name for a temporary file in the same folder as name, written whole and
// then renamed over it; unlikely to be taken (created with O_EXCL all the same).
std::string temporary_name_beside(const std::filesystem::path& name);

Outcome<> write_whole_file(const AdmittedFile& file, const std::filesystem::path& shown, const FsOptions& options,
                           std::span<const std::uint8_t> bytes);

}  // namespace quillane
