// The folders behind the page's base-directory numbers (1 Audio … 23 Template).
// The shell fills UserFolders from GLib; tests fill it with temporary folders,
// so this library never links GLib.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillane {

// The user's folders as the desktop names them; an empty path means the
// system has no such folder.
struct UserFolders {
  // The application's own name in the folders made for it (the configuration
  // record's identifier); without it those folders are unknown.
  std::string identifier;
  // The folder of seating.db (base directories 13 and 14); empty: config + "/" + identifier.
  std::filesystem::path application;
  std::filesystem::path home;
  std::filesystem::path config;   // g_get_user_config_dir()
  std::filesystem::path data;     // g_get_user_data_dir()
  std::filesystem::path cache;    // g_get_user_cache_dir()
  std::filesystem::path runtime;  // g_get_user_runtime_dir()
  std::filesystem::path temp;     // g_get_tmp_dir()
  std::filesystem::path executable;  // the user's own programs, ~/.local/bin
  std::filesystem::path resource;    // the folder of the running program
  std::filesystem::path music, documents, downloads, pictures, public_share, videos, desktop, templates;
};

enum class BaseDirectory : int {
  audio = 1, cache, config, data, local_data, document, download, picture, public_share, video,
  resource, temp, app_config, app_data, app_local_data, app_cache, app_log, desktop, executable,
  font, home, runtime, template_folder,
};

inline constexpr int first_base_directory = 1;
inline constexpr int last_base_directory = 23;

class BaseDirectories {
 public:
  explicit BaseDirectories(UserFolders folders) : folders_(std::move(folders)) {}

  // The folder of a base-directory number; nullopt for a number outside 1..23
  // or a kind this system has no folder for.
  std::optional<std::filesystem::path> folder(int number) const;
  std::optional<std::filesystem::path> folder(BaseDirectory kind) const { return folder(static_cast<int>(kind)); }

  // The application folder that holds seating.db (base directories 13 and
  // 14); empty when the folders name none.
  std::filesystem::path application_folder() const;

 private:
  UserFolders folders_;
};

}  // namespace quillane
