// The dialog, fs and opener services put together over one file-access scope,
// in the order the host adds them (assembly/host_plugins.cpp builds them for
// the window and the test host alike; only the platform parts differ).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/plugins/base_directories.hpp"
#include "core/plugins/default_app_opener.hpp"
#include "core/plugins/dialog_plugin.hpp"
#include "core/plugins/fs_plugin.hpp"
#include "core/plugins/native_dialogs.hpp"
#include "core/plugins/opener_plugin.hpp"

namespace quillane {

struct FilePluginParts {
  UserFolders folders;
  // The permission set's file grants, each a base-directory number and a file name in it.
  struct FileGrant {
    int base_dir;
    std::string file;
  };
  std::vector<FileGrant> granted_files;
  UrlScope opener_urls;
  std::shared_ptr<FileChooser> chooser;
  std::shared_ptr<MessageDialog> messages;
  std::shared_ptr<DefaultAppOpener> opener;
  std::string dialog_page_script;
  std::string link_click_script;
};

struct FilePlugins {
  std::shared_ptr<FileAccessScope> scope;
  std::shared_ptr<DialogPlugin> dialog;
  std::shared_ptr<FsPlugin> fs;
  std::shared_ptr<OpenerPlugin> opener;
};

// Throws std::invalid_argument for a grant whose base directory has no folder here.
FilePlugins make_file_plugins(FilePluginParts parts);

}  // namespace quillane
