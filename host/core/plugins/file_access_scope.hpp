// The files the fs commands accept: the permission set's grants at start and
// every file picked in a dialog during this run. Never stored; nothing is
// removed. Safe to use from any thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "core/bridge/outcome.hpp"
#include "core/plugins/file_descriptor.hpp"

namespace quillane {

// Which file system object a folder was: the same path may later name another.
struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity&) const = default;
};

// A file the scope admits: a name in a folder, and for a pick the folder's
// identity at the time of the pick, which the folder must still have.
struct AdmittedFile {
  std::filesystem::path folder;
  std::filesystem::path name;
  std::optional<FileIdentity> folder_identity;
};

// Why an admitted file's folder could not be opened: the system's errno, or
// replaced when the path now names another folder than the one picked.
struct FolderRefusal {
  int error = 0;
  bool replaced = false;
};

class FileAccessScope {
 public:
  enum class Origin { granted, open_dialog, save_dialog };

  // A build-time grant of one file. Its folder may not exist yet (seating.db
  // before the first load), so the folder is resolved at each check.
  void grant(const std::filesystem::path& file);

  // A file the user picked or chose; kept as it was resolved at the pick: a
  // picked link admits the file it pointed to then, and the folder it is in
  // is pinned, so a folder swapped for a link or another folder later admits
  // nothing. Ignored when its folder cannot be found.
  void add_pick(const std::filesystem::path& file, Origin origin);

  // The entry that admits the file a resolved (canonical_path) path names.
  std::optional<AdmittedFile> admit(const std::filesystem::path& resolved) const;

  // The same, for files chosen in a save dialog during this run (the opener's
  // path rule and the backup's destination).
  std::optional<AdmittedFile> admit_saved(const std::filesystem::path& resolved) const;

  // The same, for files picked in an open dialog during this run (the file a
  // restore reads).
  std::optional<AdmittedFile> admit_opened(const std::filesystem::path& resolved) const;

 private:
  struct Entry {
    AdmittedFile file;
    Origin origin;
  };
  bool matches(const Entry& entry, const std::filesystem::path& resolved) const;
  std::optional<AdmittedFile> find(const std::filesystem::path& resolved, std::optional<Origin> only) const;

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// Opens the admitted file's folder to work inside it (O_DIRECTORY, close on
// exec); a pick's folder only while it is still the folder that was picked.
// The commands then reach the file through this descriptor, so the folder
// cannot change between the check and the use.
Outcome<FileDescriptor, FolderRefusal> open_admitted_folder(const AdmittedFile& file);

}  // namespace quillane
