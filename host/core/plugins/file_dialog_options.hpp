// FileDialogOptions, the "options" argument of dialog open and save, read
// into a chooser request.
#pragma once

#include <string>

#include "core/bridge/command.hpp"
#include "core/bridge/outcome.hpp"
#include "core/plugins/native_dialogs.hpp"

namespace quillane {

// The request, or the reason the options are not of the shape. Members the
// dialog does not use (directory, recursive, canCreateDirectories,
// pickerMode, fileAccessMode) are accepted and ignored; null is absent.
Outcome<FileChooserRequest> parse_file_dialog_options(const Json& options, FileChooserRequest::Kind kind);

// defaultPath's three cases: an existing folder is where the dialog starts;
// otherwise a path with a folder part starts there and proposes its last
// component; a bare name is only proposed.
void apply_default_path(const std::string& default_path, FileChooserRequest& request);

}  // namespace quillane
