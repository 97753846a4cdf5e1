/*
 * Shows the native file chooser and message box for a task on a worker thread. Each call registers
 * a PendingAnswer, posts the dialog's construction to the event loop and blocks on the answer's
 * future. The dialog's response handler gives the picked files or nothing. abandon() gives nothing
 * to every answer still alive, and an answer destroyed unanswered also gives nothing.
 */
#include "gtk/platform/gtk_dialogs.hpp"

#include <algorithm>
#include <future>

#include "core/bridge/ascii.hpp"
#include "gtk/glib_ptr.hpp"

namespace quillane::gtk {

using Picked = std::optional<std::vector<std::filesystem::path>>;

// Given exactly once: by the dialog, by abandon(), or as "cancelled" when the
// event loop drops the work without running it.
class GtkDialogs::PendingAnswer {
 public:
  // When an answer is dropped unanswered, for example because the posted work is destroyed without
  // running, its waiter resolves as cancelled instead of getting a broken promise.
  ~PendingAnswer() { give(std::nullopt); }
  void give(Picked value) {
    std::lock_guard lock(mutex_);
    // give() can race between the dialog on the event-loop thread and abandon() on another thread.
    // A promise's value can be set only once, so the flag turns the second call into a no-op.
    if (given_) return;
    given_ = true;
    promise_.set_value(std::move(value));
  }
  std::future<Picked> future() { return promise_.get_future(); }

 private:
  std::mutex mutex_;
  bool given_ = false;
  std::promise<Picked> promise_;
};

namespace {

using PendingAnswer = GtkDialogs::PendingAnswer;

// "xlsx" → "*.[xX][lL][sS][xX]": the chooser's patterns are case-sensitive, the files' names are not.
std::string extension_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    // Only letters differ between ascii_lower and ascii_upper, so digits pass through unchanged:
    // "7z" becomes "*.7[zZ]".
    if (ascii_lower(static_cast<char>(c)) != ascii_upper(static_cast<char>(c))) {
      pattern += '[';
      pattern += ascii_lower(static_cast<char>(c));
      pattern += ascii_upper(static_cast<char>(c));
      pattern += ']';
    } else {
      if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') pattern += '\\';
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void free_pending(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<PendingAnswer>*>(data); }

void on_chooser_response(GtkNativeDialog* native, gint response, gpointer data) {
  // The chooser's own reference, taken when it was made, ends with its answer.
  const auto chooser = adopt(native);
  Picked picked;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::filesystem::path> files;
    const GObjectListPtr list(gtk_file_chooser_get_files(GTK_FILE_CHOOSER(native)));
    for (GSList* item = list.get(); item; item = item->next)
      if (const GCharPtr path{g_file_get_path(G_FILE(item->data))}) files.emplace_back(path.get());
    // An accepted choice with no local files answers nothing, the same as a cancel.
    if (!files.empty()) picked = std::move(files);
  }
  (*static_cast<std::shared_ptr<PendingAnswer>*>(data))->give(std::move(picked));
}

void show_chooser(const FileChooserRequest& request, GtkWindow* parent, std::shared_ptr<PendingAnswer> pending) {
  const bool save = request.kind == FileChooserRequest::Kind::save;
  const std::string title = request.title.empty() ? (save ? "保存" : "打开") : request.title;
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      title.c_str(), parent, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  else gtk_file_chooser_set_select_multiple(chooser, request.multiple);

  for (const FileFilter& entry : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, entry.name.c_str());
    for (const auto& extension : entry.extensions) gtk_file_filter_add_pattern(filter, extension_pattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the floating reference
  }
  if (request.start_folder) gtk_file_chooser_set_current_folder(chooser, request.start_folder->c_str());
  // For a save, the proposed name is typed into the name field. For an open, it preselects that
  // file in the start folder, and without a start folder it is ignored.
  if (request.proposed_name) {
    if (save) gtk_file_chooser_set_current_name(chooser, request.proposed_name->c_str());
    else if (request.start_folder)
      gtk_file_chooser_set_filename(chooser, (*request.start_folder / *request.proposed_name).c_str());
  }

  // The answer rides on the signal connection, and free_pending deletes this heap copy when the
  // connection is dropped. The answer therefore lives until the chooser responds or goes away.
  g_signal_connect_data(native, "response", G_CALLBACK(on_chooser_response),
                        new std::shared_ptr<PendingAnswer>(std::move(pending)), free_pending, GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

// Every response, including closing the box, releases the waiter before the dialog is destroyed.
// The destruction then drops the connection and its answer.
void on_message_response(GtkDialog* dialog, gint, gpointer data) {
  (*static_cast<std::shared_ptr<PendingAnswer>*>(data))->give(std::nullopt);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void show_message(const MessageRequest& request, GtkWindow* parent, std::shared_ptr<PendingAnswer> pending) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(request.kind), GTK_BUTTONS_OK, "%s", request.message.c_str());
  if (!request.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response),
                        new std::shared_ptr<PendingAnswer>(std::move(pending)), free_pending, GConnectFlags{});
  gtk_widget_show(dialog);
}

}  // namespace

GtkDialogs::GtkDialogs(EventLoopDispatch dispatch, ParentWindow parent)
    : dispatch_(std::move(dispatch)), parent_(std::move(parent)) {}

std::shared_ptr<PendingAnswer> GtkDialogs::track(std::shared_ptr<PendingAnswer> pending) {
  std::lock_guard lock(mutex_);
  // Expired entries are answers no longer held anywhere. They are pruned on each new call, so the
  // list does not grow with every dialog.
  std::erase_if(pending_, [](const std::weak_ptr<PendingAnswer>& entry) { return entry.expired(); });
  pending_.push_back(pending);
  return pending;
}

std::optional<std::vector<std::filesystem::path>> GtkDialogs::choose(const FileChooserRequest& request) {
  auto pending = track(std::make_shared<PendingAnswer>());
  auto answer = pending->future();
  // The request is copied, not referenced: abandon() can release choose() before the posted work
  // runs, and the caller's request may be gone by then. The parent is resolved later, on the
  // event-loop thread.
  dispatch_([pending = std::move(pending), request, parent = parent_]() mutable {
    show_chooser(request, parent ? parent() : nullptr, std::move(pending));
  });
  // The worker blocks here until the dialog answers, abandon() runs, or the posted work is
  // dropped.
  return answer.get();
}

void GtkDialogs::show(const MessageRequest& request) {
  auto pending = track(std::make_shared<PendingAnswer>());
  auto closed = pending->future();
  dispatch_([pending = std::move(pending), request, parent = parent_]() mutable {
    show_message(request, parent ? parent() : nullptr, std::move(pending));
  });
  closed.get();
}

void GtkDialogs::abandon() {
  // Answers are collected under the lock but given after it is released, so no answer's mutex is
  // taken while mutex_ is held.
  std::vector<std::shared_ptr<PendingAnswer>> open;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : pending_)
      if (auto pending = entry.lock()) open.push_back(std::move(pending));
    pending_.clear();
  }
  for (const auto& pending : open) pending->give(std::nullopt);
}

}  // namespace quillane::gtk
