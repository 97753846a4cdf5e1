/*
 * Maps the page's base-directory numbers onto the folders held in UserFolders. Plain kinds return
 * their folder as given. Application kinds join the identifier, or a fixed name, onto the data or
 * cache folder. An empty folder or identifier becomes nullopt rather than a relative path.
 * application_folder supplies the shared answer for app_config and app_data.
 */
#include "core/plugins/base_directories.hpp"

namespace quillane {
namespace {

// An empty path is the mark of a folder the system lacks, so it becomes nullopt.
std::optional<std::filesystem::path> present(const std::filesystem::path& folder) {
  if (folder.empty()) return std::nullopt;
  return folder;
}

// Both parts must be known: joining onto an empty folder would give a bare relative name resolved
// against the current directory.
std::optional<std::filesystem::path> inside(const std::filesystem::path& folder, std::string_view name) {
  if (folder.empty() || name.empty()) return std::nullopt;
  return folder / name;
}

}  // namespace

std::filesystem::path BaseDirectories::application_folder() const {
  if (!folders_.application.empty()) return folders_.application;
  // Falls back to config joined with identifier; with either part empty the result is an empty
  // path, which folder() turns into nullopt.
  return inside(folders_.config, folders_.identifier).value_or(std::filesystem::path());
}

std::optional<std::filesystem::path> BaseDirectories::folder(int number) const {
  // The range check keeps the cast below to numbers the enum names, so 0 or 24 give nullopt.
  if (number < first_base_directory || number > last_base_directory) return std::nullopt;
  const std::string_view id = folders_.identifier;
  switch (static_cast<BaseDirectory>(number)) {
    case BaseDirectory::audio: return present(folders_.music);
    case BaseDirectory::cache: return present(folders_.cache);
    case BaseDirectory::config: return present(folders_.config);
    case BaseDirectory::data:
    // data and local_data answer with the same folder.
    case BaseDirectory::local_data: return present(folders_.data);
    case BaseDirectory::document: return present(folders_.documents);
    case BaseDirectory::download: return present(folders_.downloads);
    case BaseDirectory::picture: return present(folders_.pictures);
    case BaseDirectory::public_share: return present(folders_.public_share);
    case BaseDirectory::video: return present(folders_.videos);
    case BaseDirectory::resource: return present(folders_.resource);
    case BaseDirectory::temp: return present(folders_.temp);
    // Both name the folder of seating.db: the program keeps its settings and its data in one place.
    case BaseDirectory::app_config:
    case BaseDirectory::app_data:
      return present(application_folder());
    case BaseDirectory::app_local_data: return inside(folders_.data, id);
    case BaseDirectory::app_cache: return inside(folders_.cache, id);
    case BaseDirectory::app_log: {
      auto folder = inside(folders_.data, id);
      // With data "/d" and identifier "x" this yields /d/x/logs; an unknown data folder or
      // identifier stays nullopt.
      if (folder) *folder /= "logs";
      return folder;
    }
    case BaseDirectory::desktop: return present(folders_.desktop);
    case BaseDirectory::executable: return present(folders_.executable);
    case BaseDirectory::font: return inside(folders_.data, "fonts");
    case BaseDirectory::home: return present(folders_.home);
    case BaseDirectory::runtime: return present(folders_.runtime);
    case BaseDirectory::template_folder: return present(folders_.templates);
  }
  return std::nullopt;
}

}  // namespace quillane
