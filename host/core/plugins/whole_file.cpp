/*
 * Reads and writes a whole admitted file by first opening its folder, then naming the file
 * relative to that folder's descriptor without following a link at the last step. A read checks
 * that the name is a regular file before opening it. A write either appends, cutting the file back
 * to its old size if the append fails, or fills a hidden temporary file beside it and renames that
 * over the old one. Failures travel as a stage plus the system's text. They become the command's
 * message, naming the path as the page gave it, only at the two public entry points.
 */
#include "core/plugins/whole_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

#include "core/plugins/file_descriptor.hpp"
#include "core/bridge/system_error_text.hpp"

namespace quillane {
namespace {

// Where a file command failed, and the system's text; the shown path is added at the end.
struct FileFailure {
  // forbidden: the picked folder was replaced after the check.
  enum class Stage { forbidden, open, read, write };
  // Picks the message prefix in command_failure.
  Stage stage;
  // The system's text; left empty for forbidden, whose message has no error part.
  std::string error;
};

// The command's answer to a failure, naming the path as the page gave it.
Failure command_failure(const FileFailure& failure, const std::filesystem::path& shown) {
  // Builds "<prefix><shown> with error: <system text>". For example, the open stage with EEXIST
  // gives "failed to open file at path: <db> with error: File exists (os error 17)", as the tests
  // expect.
  const auto with_path = [&](std::string text) {
    return Failure{text.append(shown.string()).append(" with error: ").append(failure.error)};
  };
  switch (failure.stage) {
    // A folder replaced after the scope check reads the same as a path that was never admitted.
    case FileFailure::Stage::forbidden: return Failure{"forbidden path: " + shown.string()};
    case FileFailure::Stage::open: return with_path("failed to open file at path: ");
    case FileFailure::Stage::read: return with_path("failed to read file as text at path: ");
    case FileFailure::Stage::write: return with_path("failed to write bytes to file at path: ");
  }
  // Reached only for a stage value outside the four listed.
  return Failure{failure.error};
}

// Used for pipes, devices and other kinds that have no errno of their own.
constexpr const char* not_regular = "not a regular file";

// Wraps errno-style numbers into the stage plus the system's text.
FileFailure failure(FileFailure::Stage stage, int error_number) {
  return FileFailure{stage, system_error_text(error_number)};
}

template <class T = void>
using FileOutcome = Outcome<T, FileFailure>;

// The admitted folder, or why it cannot be worked in.
FileOutcome<FileDescriptor> folder_of(const AdmittedFile& file) {
  // Opens the folder the admitted file was resolved in; the error tells a swapped folder apart
  // from an ordinary open failure.
  auto opened = open_admitted_folder(file);
  if (!opened) {
    if (opened.error().replaced) return FileFailure{FileFailure::Stage::forbidden, {}};
    return failure(FileFailure::Stage::open, opened.error().error);
  }
  return std::move(opened).value();
}

// Loops because write may take fewer bytes than asked; a signal interruption is retried, and any
// other error stops with the write stage.
FileOutcome<> write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return failure(FileFailure::Stage::write, errno);
    }
    done += static_cast<std::size_t>(written);
  }
  return {};
}

// Fails when what a name stands for (not following a link) is not a regular file.
FileOutcome<> refuse_unless_regular(const struct stat& info) {
  // info comes from a no-follow stat or from fstat, so a link is seen as a link, not as its
  // target.
  if (S_ISREG(info.st_mode)) return {};
  // Links and folders get the same errno an open would give; other kinds get the fixed text.
  if (S_ISLNK(info.st_mode)) return failure(FileFailure::Stage::open, ELOOP);
  if (S_ISDIR(info.st_mode)) return failure(FileFailure::Stage::open, EISDIR);
  return FileFailure{FileFailure::Stage::open, not_regular};
}

// Opens without waiting (a pipe would wait for its other end) and makes sure
// that what was opened is still a regular file.
FileOutcome<FileDescriptor> open_regular(int folder, const std::filesystem::path& name, int flags, mode_t mode) {
  // O_NOFOLLOW makes a link in the last step fail instead of leading elsewhere. O_NONBLOCK keeps
  // an open of a pipe from waiting for its other end.
  FileDescriptor file(::openat(folder, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode));
  if (!file.valid()) return failure(FileFailure::Stage::open, errno);
  struct stat info {};
  // The kind is checked again on the opened descriptor, since the name may have changed since any
  // earlier stat.
  if (::fstat(file.get(), &info) != 0) return failure(FileFailure::Stage::open, errno);
  if (auto regular = refuse_unless_regular(info); !regular) return std::move(regular).error();
  const int status = ::fcntl(file.get(), F_GETFL);
  // Once the file is known to be regular, blocking mode is restored for the reads and writes that
  // follow.
  if (status >= 0) ::fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK);
  return file;
}

FileOutcome<> append_to_file(int folder, const std::filesystem::path& name, const FsOptions& options,
                             std::span<const std::uint8_t> bytes) {
  struct stat existing {};
  // The stat runs before opening so that createNew and special files are refused without opening;
  // ENOENT just means the file will be created.
  if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (options.create_new) return failure(FileFailure::Stage::open, EEXIST);
    if (auto regular = refuse_unless_regular(existing); !regular) return regular;
  } else if (errno != ENOENT) {
    return failure(FileFailure::Stage::open, errno);
  }
  int flags = O_WRONLY | O_APPEND;
  if (options.create || options.create_new) flags |= O_CREAT;
  if (options.create_new) flags |= O_EXCL;
  // Mode applies only when the file is created; 0666 is further narrowed by the process umask.
  auto opened = open_regular(folder, name, flags, options.mode.value_or(0666));
  if (!opened) return std::move(opened).error();
  auto& file = *opened;
  struct stat before {};
  // The size before writing is the length to cut back to; for example, 14 bytes of "database
  // bytes" stay 14 after a failed 8192-byte append.
  if (::fstat(file.get(), &before) != 0) return failure(FileFailure::Stage::open, errno);
  auto written = write_all(file.get(), bytes);
  // The data must reach the disk before success is reported; an fsync failure counts as a write
  // failure.
  if (written && ::fsync(file.get()) != 0) written = failure(FileFailure::Stage::write, errno);
  if (!written) {
    // Leave the file as it was rather than with half an append at its end.
    if (::ftruncate(file.get(), before.st_size) != 0) { /* the write failure is what matters */ }
    return written;
  }
  // Closing is checked because some systems report delayed write errors only at close.
  if (file.close() != 0) return failure(FileFailure::Stage::write, errno);
  return {};
}

FileOutcome<> replace_file(int folder, const std::filesystem::path& name, const FsOptions& options,
                           std::span<const std::uint8_t> bytes) {
  struct stat existing {};
  // The existing file's mode is kept from this stat and copied to the new file further down.
  const bool exists = ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return failure(FileFailure::Stage::open, errno);
  if (exists) {
    if (options.create_new) return failure(FileFailure::Stage::open, EEXIST);
    if (S_ISDIR(existing.st_mode)) return failure(FileFailure::Stage::open, EISDIR);
    if (S_ISLNK(existing.st_mode)) return failure(FileFailure::Stage::open, ELOOP);
    // Any other kind of file (a pipe, a device) is replaced by the new one, never written into.
  } else if (!options.create && !options.create_new) {
    return failure(FileFailure::Stage::open, ENOENT);
  }

  std::string temporary;
  int fd = -1;
  // Up to 16 names are tried; only a name clash (EEXIST) moves on to the next name, and any other
  // error stops at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = temporary_name_beside(name);
    // O_EXCL refuses an existing name, so a file or link already there under the temporary name is
    // never written into. The new file starts at 0600 when it will replace one, until fchmod
    // copies the old file's bits.
    fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  exists ? 0600 : options.mode.value_or(0666));
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return failure(FileFailure::Stage::open, errno);
  FileDescriptor file(fd);
  // Removes the temporary file before passing the failure on, so a failed write leaves only the
  // old file.
  const auto abandon = [&](FileFailure why) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return why;
  };

  // A replaced file keeps its permissions.
  if (exists && ::fchmod(file.get(), existing.st_mode & 07777) != 0)
    return abandon(failure(FileFailure::Stage::open, errno));
  if (auto written = write_all(file.get(), bytes); !written) return abandon(std::move(written).error());
  // The new bytes are on disk before the rename makes them the file, so a crash leaves the old
  // file or the complete new one.
  if (::fsync(file.get()) != 0) return abandon(failure(FileFailure::Stage::write, errno));
  if (file.close() != 0) return abandon(failure(FileFailure::Stage::write, errno));

  // With createNew, the rename refuses to overwrite a file that appeared since the stat. Otherwise
  // it replaces the old file, and open readers keep the file they had.
  const int renamed = options.create_new
                          ? ::renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE)
                          : ::renameat(folder, temporary.c_str(), folder, name.c_str());
  if (renamed != 0) {
    const int error = errno;
    // A name taken in the meantime is reported as an open failure, like createNew on an existing
    // file; other rename errors are write failures.
    return abandon(failure(error == EEXIST ? FileFailure::Stage::open : FileFailure::Stage::write, error));
  }
  ::fsync(folder);  // best effort: the rename is already visible
  return {};
}

FileOutcome<std::vector<std::uint8_t>> read_bytes(const AdmittedFile& admitted) {
  auto folder = folder_of(admitted);
  if (!folder) return std::move(folder).error();
  const int in = folder->get();
  // A special file is refused before it is opened: opening a device can already do something.
  struct stat info {};
  // The no-follow stat lets a link, folder or device be refused by name alone.
  if (::fstatat(in, admitted.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return failure(FileFailure::Stage::open, errno);
  if (auto regular = refuse_unless_regular(info); !regular) return std::move(regular).error();
  auto opened = open_regular(in, admitted.name, O_RDONLY, 0);
  if (!opened) return std::move(opened).error();
  const auto& file = *opened;

  std::vector<std::uint8_t> bytes;
  // The size is only a hint for reserving memory; the loop below reads until end of file
  // regardless.
  if (::fstat(file.get(), &info) == 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  // Reads in 64 KiB chunks; a signal interruption retries and any other error fails with the read
  // stage.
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

// Both branches work in the folder descriptor, so a folder swapped after the check cannot redirect
// the write.
FileOutcome<> write_bytes(const AdmittedFile& admitted, const FsOptions& options, std::span<const std::uint8_t> bytes) {
  auto folder = folder_of(admitted);
  if (!folder) return std::move(folder).error();
  const int in = folder->get();
  if (options.append) return append_to_file(in, admitted.name, options, bytes);
  return replace_file(in, admitted.name, options, bytes);
}

}  // namespace

// Builds ".<name>.<pid>-<counter>-<random>.tmp", for example ".seating.db.4242-0-123456.tmp". The
// process id, a process-wide counter and a per-thread random number keep concurrent writers apart.
// The leading dot hides the file in listings.
std::string temporary_name_beside(const std::filesystem::path& name) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}()};
  return "." + name.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
         std::to_string(random() % 1000000) + ".tmp";
}

// Turns the internal failure into the command's message, using shown, the path as the page gave
// it, rather than the resolved one.
Outcome<std::vector<std::uint8_t>> read_whole_file(const AdmittedFile& file, const std::filesystem::path& shown) {
  auto bytes = read_bytes(file);
  if (!bytes) return command_failure(bytes.error(), shown);
  return std::move(bytes).value();
}

// Succeeds with no value; any failure is named against the shown path.
Outcome<> write_whole_file(const AdmittedFile& file, const std::filesystem::path& shown, const FsOptions& options,
                           std::span<const std::uint8_t> bytes) {
  if (auto written = write_bytes(file, options, bytes); !written) return command_failure(written.error(), shown);
  return {};
}

}  // namespace quillane
