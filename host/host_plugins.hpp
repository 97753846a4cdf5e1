// The plugins of the program, in the order the application adds them.
#pragma once

#include <memory>

#include "core/app/app.hpp"
#include "core/plugins/base_directories.hpp"
#include "core/plugins/default_app_opener.hpp"
#include "core/plugins/native_dialogs.hpp"

namespace quillane {

// What the file services need from the platform: the user's folders and the
// native dialogs and opener (GTK in the program, scripted in the test host).
struct HostPlatform {
  UserFolders folders;
  std::shared_ptr<FileChooser> chooser;
  std::shared_ptr<MessageDialog> messages;
  std::shared_ptr<DefaultAppOpener> opener;
};

// Dialog, file access, opener (with the link-click handler), then SQL with
// the migration list of "sqlite:seating.db" in the application folder. The
// file services start with the permission set's grants. Opens no database.
void add_host_plugins(AppBuilder& builder, const HostPlatform& platform);

}  // namespace quillane
