#include "whole_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "system_error_text.hpp"

namespace quillane {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closing can report a late write failure (on network file systems).
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

FileFailure failure(FileFailure::Stage stage, int error_number) {
  return FileFailure{stage, system_error_text(error_number)};
}

// 0 on success, else the errno of the failed write.
int write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

std::string temporary_name(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}()};
  return "." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random() % 1000000) + ".tmp";
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename is already visible
  ::close(fd);
}

std::optional<FileFailure> append_to_file(const std::filesystem::path& path, const FsOptions& options,
                                          std::span<const std::uint8_t> bytes) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
  if (options.create || options.create_new) flags |= O_CREAT;
  if (options.create_new) flags |= O_EXCL;
  FileDescriptor file(::open(path.c_str(), flags, options.mode.value_or(0666)));
  if (!file.valid()) return failure(FileFailure::Stage::open, errno);
  struct stat before {};
  if (::fstat(file.get(), &before) != 0) return failure(FileFailure::Stage::open, errno);
  int error = write_all(file.get(), bytes);
  if (error == 0 && ::fsync(file.get()) != 0) error = errno;
  if (error != 0) {
    // Leave the file as it was rather than with half an append at its end.
    if (::ftruncate(file.get(), before.st_size) != 0) { /* the write failure is what matters */ }
    return failure(FileFailure::Stage::write, error);
  }
  if (file.close() != 0) return failure(FileFailure::Stage::write, errno);
  return std::nullopt;
}

std::optional<FileFailure> replace_file(const std::filesystem::path& path, const FsOptions& options,
                                        std::span<const std::uint8_t> bytes) {
  struct stat existing {};
  const bool exists = ::lstat(path.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return failure(FileFailure::Stage::open, errno);
  if (exists) {
    if (options.create_new) return failure(FileFailure::Stage::open, EEXIST);
    if (S_ISDIR(existing.st_mode)) return failure(FileFailure::Stage::open, EISDIR);
    if (S_ISLNK(existing.st_mode)) return failure(FileFailure::Stage::open, ELOOP);
  } else if (!options.create && !options.create_new) {
    return failure(FileFailure::Stage::open, ENOENT);
  }

  const std::filesystem::path folder = path.parent_path();
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = folder / temporary_name(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                exists ? 0600 : options.mode.value_or(0666));
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return failure(FileFailure::Stage::open, errno);
  FileDescriptor file(fd);
  const auto abandon = [&](FileFailure::Stage stage, int error) {
    ::unlink(temporary.c_str());
    return failure(stage, error);
  };

  // A replaced file keeps its permissions.
  if (exists && ::fchmod(file.get(), existing.st_mode & 07777) != 0) return abandon(FileFailure::Stage::open, errno);
  if (const int error = write_all(file.get(), bytes); error != 0) return abandon(FileFailure::Stage::write, error);
  if (::fsync(file.get()) != 0) return abandon(FileFailure::Stage::write, errno);
  if (file.close() != 0) return abandon(FileFailure::Stage::write, errno);

  const int renamed = options.create_new
                          ? ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE)
                          : ::rename(temporary.c_str(), path.c_str());
  if (renamed != 0) {
    const int error = errno;
    return abandon(error == EEXIST ? FileFailure::Stage::open : FileFailure::Stage::write, error);
  }
  sync_folder(folder);
  return std::nullopt;
}

}  // namespace

std::variant<std::vector<std::uint8_t>, FileFailure> read_whole_file(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!file.valid()) return failure(FileFailure::Stage::open, errno);
  std::vector<std::uint8_t> bytes;
  struct stat info {};
  if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return failure(FileFailure::Stage::read, errno);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

std::optional<FileFailure> write_whole_file(const std::filesystem::path& path, const FsOptions& options,
                                            std::span<const std::uint8_t> bytes) {
  if (options.append) return append_to_file(path, options, bytes);
  return replace_file(path, options, bytes);
}

}  // namespace quillane
