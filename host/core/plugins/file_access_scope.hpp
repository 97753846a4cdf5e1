// The files the fs commands accept: the permission set's grants at start and
// every file picked in a dialog during this run. Never stored; nothing is
// removed. Safe to use from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

namespace quillane {

class FileAccessScope {
 public:
  enum class Origin { granted, open_dialog, save_dialog };

  // A build-time grant of one file. Its folder may not exist yet (seating.db
  // before the first load), so the folder is resolved at each check.
  void grant(const std::filesystem::path& file);

  // A file the user picked or chose; kept in its resolved form, so a picked
  // link admits the file it pointed to at the time of the pick.
  void add_pick(const std::filesystem::path& file, Origin origin);

  // Whether the file a resolved (canonical_path) path names is in the scope.
  bool allows(const std::filesystem::path& resolved) const;

  // Whether the file was chosen in a save dialog during this run (the opener's path rule).
  bool chosen_in_save_dialog(const std::filesystem::path& resolved) const;

 private:
  struct Entry {
    std::filesystem::path folder;
    std::filesystem::path name;
    Origin origin;
  };
  bool matches(const Entry& entry, const std::filesystem::path& resolved) const;
  void add(const std::filesystem::path& file, Origin origin);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace quillane
