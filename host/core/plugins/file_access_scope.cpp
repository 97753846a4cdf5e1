#include "core/plugins/file_access_scope.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/plugins/canonical_path.hpp"

namespace quillane {

void FileAccessScope::grant(const std::filesystem::path& file) {
  const auto normal = file.lexically_normal();
  if (!normal.has_filename()) return;
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{{normal.parent_path(), normal.filename(), std::nullopt}, Origin::granted});
}

void FileAccessScope::add_pick(const std::filesystem::path& file, Origin origin) {
  const auto resolved = canonical_path(file);
  if (!resolved || !resolved->has_filename()) return;
  struct stat folder {};
  if (::stat(resolved->parent_path().c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return;
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{{resolved->parent_path(), resolved->filename(), FileIdentity{folder.st_dev, folder.st_ino}},
                           origin});
}

bool FileAccessScope::matches(const Entry& entry, const std::filesystem::path& resolved) const {
  // The entry's own name is not resolved: if it became a link, the link's
  // target is what a read would reach, and that target was never admitted.
  if (resolved.filename() != entry.file.name) return false;
  // A pick's folder was resolved when it was picked; a folder that resolves
  // elsewhere now is not the one picked.
  if (entry.file.folder_identity) return entry.file.folder == resolved.parent_path();
  const auto folder = canonical_path(entry.file.folder);
  return folder && *folder == resolved.parent_path();
}

std::optional<AdmittedFile> FileAccessScope::find(const std::filesystem::path& resolved,
                                                  std::optional<Origin> only) const {
  std::lock_guard lock(mutex_);
  // The newest first: a file picked again in a folder made anew is admitted by that pick.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const Entry& entry = *it;
    if (only && entry.origin != *only) continue;
    if (matches(entry, resolved)) return AdmittedFile{resolved.parent_path(), entry.file.name, entry.file.folder_identity};
  }
  return std::nullopt;
}

std::optional<AdmittedFile> FileAccessScope::admit(const std::filesystem::path& resolved) const {
  return find(resolved, std::nullopt);
}

std::optional<AdmittedFile> FileAccessScope::admit_saved(const std::filesystem::path& resolved) const {
  return find(resolved, Origin::save_dialog);
}

std::optional<AdmittedFile> FileAccessScope::admit_opened(const std::filesystem::path& resolved) const {
  return find(resolved, Origin::open_dialog);
}

Outcome<FileDescriptor, FolderRefusal> open_admitted_folder(const AdmittedFile& file) {
  FileDescriptor folder(::open(file.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return FolderRefusal{errno, false};
  if (file.folder_identity) {
    struct stat opened {};
    if (::fstat(folder.get(), &opened) != 0) return FolderRefusal{errno, false};
    if (!(FileIdentity{opened.st_dev, opened.st_ino} == *file.folder_identity)) return FolderRefusal{0, true};
  }
  return folder;
}

}  // namespace quillane
