// The native dialogs the dialog service drives: the GTK ones in the program,
// scripted ones in tests and the test host. Both calls block the calling
// (worker) thread until the user has answered; other commands go on meanwhile.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillane {

struct FileFilter {
  std::string name;                     // shown in the dialog's list of file types
  std::vector<std::string> extensions;  // without the dot, e.g. "xlsx"
};

struct FileChooserRequest {
  enum class Kind { open, save };
  Kind kind = Kind::open;
  std::string title;                // empty: the system's own
  std::vector<FileFilter> filters;  // offered in this order
  bool multiple = false;            // open only
  std::optional<std::filesystem::path> start_folder;
  std::optional<std::string> proposed_name;  // the file name the dialog starts with
};

struct MessageRequest {
  std::string title;  // empty: the system's own
  std::string message;
  std::string kind;  // "info", "warning" or "error"; empty: info
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The picked files (one unless multiple), or nullopt when cancelled.
  virtual std::optional<std::vector<std::filesystem::path>> choose(const FileChooserRequest& request) = 0;
  // Answers every dialog still open as cancelled; called once the event loop has ended.
  virtual void abandon() {}
};

class MessageDialog {
 public:
  virtual ~MessageDialog() = default;
  // Returns when the user has closed the message.
  virtual void show(const MessageRequest& request) = 0;
  // Lets every waiting show() return; called once the event loop has ended.
  virtual void abandon() {}
};

}  // namespace quillane
