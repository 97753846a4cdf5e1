// Dialogs that answer from a script instead of a person: tests and the test
// host set the next answers and read back what was asked. With no scripted
// answer left, a file dialog is cancelled. Safe to use from any thread.
#pragma once

#include <deque>
#include <mutex>

#include "core/plugins/native_dialogs.hpp"

namespace quillane {

class ScriptedDialogs final : public FileChooser, public MessageDialog {
 public:
  // The next answer of an open or save dialog: the files, or nullopt to cancel.
  void push_answer(FileChooserRequest::Kind kind, std::optional<std::vector<std::filesystem::path>> answer);
  void clear();

  std::optional<std::vector<std::filesystem::path>> choose(const FileChooserRequest& request) override;
  void show(const MessageRequest& request) override;

  std::vector<FileChooserRequest> requests() const;
  std::vector<MessageRequest> messages() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::optional<std::vector<std::filesystem::path>>> open_answers_, save_answers_;
  std::vector<FileChooserRequest> requests_;
  std::vector<MessageRequest> messages_;
};

}  // namespace quillane
