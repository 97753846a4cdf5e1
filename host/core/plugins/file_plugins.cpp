/*
 * Builds the dialog, fs and opener services around one FileAccessScope. The grants are resolved to
 * folders through BaseDirectories and added first. All three services then share that scope, so a
 * file picked in a dialog is admitted by fs and opener too.
 */
#include "core/plugins/file_plugins.hpp"

#include <stdexcept>

namespace quillane {

FilePlugins make_file_plugins(FilePluginParts parts) {
  const BaseDirectories directories(parts.folders);
  auto scope = std::make_shared<FileAccessScope>();
  for (const auto& grant : parts.granted_files) {
    const auto folder = directories.folder(grant.base_dir);
    // A bad grant throws instead of being skipped; base_dir 24 gives "no folder for base directory
    // 24".
    if (!folder) throw std::invalid_argument("no folder for base directory " + std::to_string(grant.base_dir));
    scope->grant(*folder / grant.file);
  }
  FilePlugins plugins;
  plugins.scope = scope;
  plugins.dialog = std::make_shared<DialogPlugin>(scope, std::move(parts.chooser), std::move(parts.messages),
                                                  std::move(parts.dialog_page_script));
  plugins.fs = std::make_shared<FsPlugin>(scope, directories);
  plugins.opener = std::make_shared<OpenerPlugin>(scope, std::move(parts.opener_urls), std::move(parts.opener),
                                                  std::move(parts.link_click_script));
  return plugins;
}

}  // namespace quillane
