/*
 * Checks that BaseDirectories maps base-directory numbers to folders built from UserFolders. Also
 * checks that an application folder, when set, replaces the one built from the identifier.
 */
#include "core/plugins/base_directories.hpp"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(BaseDirectories, NameTheApplicationFolderAndTheUsersFolders) {
  UserFolders folders;
  folders.identifier = "com.quillane.app";
  folders.home = "/home/t";
  folders.config = "/home/t/.config";
  folders.data = "/home/t/.local/share";
  folders.documents = "/home/t/文档";
  const BaseDirectories directories(folders);
  struct Case {
    int number;
    std::optional<std::filesystem::path> folder;
  };
  // 13 and 14 both give the config folder joined with the identifier, 15 gives the data folder
  // with it, and 17 adds logs to that. 0 and 24 lie outside 1..23 and give nullopt.
  const Case cases[] = {
      {13, "/home/t/.config/com.quillane.app"}, {14, "/home/t/.config/com.quillane.app"},
      {3, "/home/t/.config"},                    {6, "/home/t/文档"},
      {15, "/home/t/.local/share/com.quillane.app"}, {17, "/home/t/.local/share/com.quillane.app/logs"},
      {21, "/home/t"},                           {1, std::nullopt},  // no music folder on this desktop
      {0, std::nullopt},                         {24, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(directories.folder(c.number), c.folder) << c.number;

  // With application set, app_data and application_folder resolve to it instead of data plus the
  // identifier.
  folders.application = "/tmp/run/data";
  EXPECT_EQ(BaseDirectories(folders).folder(BaseDirectory::app_data), std::filesystem::path("/tmp/run/data"));
  EXPECT_EQ(BaseDirectories(folders).application_folder(), std::filesystem::path("/tmp/run/data"));
}

}  // namespace
}  // namespace quillane
