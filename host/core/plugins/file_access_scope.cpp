#include "file_access_scope.hpp"

#include "canonical_path.hpp"

namespace quillane {

void FileAccessScope::add(const std::filesystem::path& file, Origin origin) {
  if (!file.has_filename()) return;
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{file.parent_path(), file.filename(), origin});
}

void FileAccessScope::grant(const std::filesystem::path& file) {
  add(file.lexically_normal(), Origin::granted);
}

void FileAccessScope::add_pick(const std::filesystem::path& file, Origin origin) {
  if (auto resolved = canonical_path(file)) add(*resolved, origin);
}

bool FileAccessScope::matches(const Entry& entry, const std::filesystem::path& resolved) const {
  // The entry's own name is not resolved: if it became a link, the link's
  // target is what a read would reach, and that target was never granted.
  if (resolved.filename() != entry.name) return false;
  const auto folder = canonical_path(entry.folder);
  return folder && *folder == resolved.parent_path();
}

bool FileAccessScope::allows(const std::filesystem::path& resolved) const {
  std::lock_guard lock(mutex_);
  for (const Entry& entry : entries_)
    if (matches(entry, resolved)) return true;
  return false;
}

bool FileAccessScope::chosen_in_save_dialog(const std::filesystem::path& resolved) const {
  std::lock_guard lock(mutex_);
  for (const Entry& entry : entries_)
    if (entry.origin == Origin::save_dialog && matches(entry, resolved)) return true;
  return false;
}

}  // namespace quillane
