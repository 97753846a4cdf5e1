// The native file chooser and message box on GTK. A command's task calls
// them on its worker thread; the dialog itself is built, shown and answered
// on the event-loop thread, owned by the window, while the task waits.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <gtk/gtk.h>

#include "core/plugins/native_dialogs.hpp"

namespace quillane::gtk {

using EventLoopDispatch = std::function<void(std::function<void()>)>;
// The window that owns the dialogs; called on the event-loop thread, may answer null.
using ParentWindow = std::function<GtkWindow*()>;

class GtkDialogs final : public FileChooser, public MessageDialog {
 public:
  GtkDialogs(EventLoopDispatch dispatch, ParentWindow parent);

  std::optional<std::vector<std::filesystem::path>> choose(const FileChooserRequest& request) override;
  void show(const MessageRequest& request) override;
  void abandon() override;

  // One waiting task's answer: given once, by its dialog or by abandon().
  class PendingAnswer;

 private:
  std::shared_ptr<PendingAnswer> track(std::shared_ptr<PendingAnswer> pending);

  EventLoopDispatch dispatch_;
  ParentWindow parent_;
  std::mutex mutex_;
  std::vector<std::weak_ptr<PendingAnswer>> pending_;
};

}  // namespace quillane::gtk
