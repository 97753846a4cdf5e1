// The dialog, fs and opener services as this host builds them: the
// permission set's grants, the page scripts of the dialog and link-click
// handlers, and the platform's dialogs and opener. The window and the test
// host both build theirs here.
#pragma once

#include <memory>

#include "core/plugins/file_plugins.hpp"

namespace quillane {

FilePlugins make_file_services(const UserFolders& folders, std::shared_ptr<FileChooser> chooser,
                               std::shared_ptr<MessageDialog> messages, std::shared_ptr<DefaultAppOpener> opener);

}  // namespace quillane
