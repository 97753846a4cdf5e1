#include "gtk_dialogs.hpp"

#include <cctype>
#include <future>
#include <memory>

namespace quillane::gtk {
namespace {

// An answer that is given exactly once: by the dialog, or as "cancelled" when
// the event loop drops the work without running it.
template <typename T>
class Answer {
 public:
  explicit Answer(T fallback) : fallback_(std::move(fallback)) {}
  ~Answer() { give(std::move(fallback_)); }
  void give(T value) {
    if (given_) return;
    given_ = true;
    promise_.set_value(std::move(value));
  }
  std::future<T> future() { return promise_.get_future(); }

 private:
  T fallback_;
  bool given_ = false;
  std::promise<T> promise_;
};

using Picked = std::optional<std::vector<std::filesystem::path>>;

// "xlsx" → "*.[xX][lL][sS][xX]": the chooser's patterns are case-sensitive, the files' names are not.
std::string extension_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '\\';
      pattern += static_cast<char>(c);
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

struct ChooserCall {
  Answer<Picked> answer{std::nullopt};
  GtkFileChooserNative* dialog = nullptr;
};

void on_chooser_response(GtkNativeDialog* native, gint response, gpointer data) {
  auto* call = static_cast<std::shared_ptr<ChooserCall>*>(data);
  Picked picked;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::filesystem::path> files;
    GSList* list = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(native));
    for (GSList* item = list; item; item = item->next) {
      if (gchar* path = g_file_get_path(G_FILE(item->data))) {
        files.emplace_back(path);
        g_free(path);
      }
    }
    g_slist_free_full(list, g_object_unref);
    if (!files.empty()) picked = std::move(files);
  }
  (*call)->answer.give(std::move(picked));
  g_object_unref(native);
}

void free_call(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<ChooserCall>*>(data); }

void show_chooser(const FileChooserRequest& request, GtkWindow* parent, std::shared_ptr<ChooserCall> call) {
  const bool save = request.kind == FileChooserRequest::Kind::save;
  const std::string fallback_title = save ? "保存" : "打开";
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      request.title.empty() ? fallback_title.c_str() : request.title.c_str(), parent,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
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
  if (request.proposed_name) {
    if (save) gtk_file_chooser_set_current_name(chooser, request.proposed_name->c_str());
    else if (request.start_folder)
      gtk_file_chooser_set_filename(chooser, (*request.start_folder / *request.proposed_name).c_str());
  }

  call->dialog = native;
  g_signal_connect_data(native, "response", G_CALLBACK(on_chooser_response), new std::shared_ptr<ChooserCall>(call),
                        free_call, GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

void on_message_response(GtkDialog* dialog, gint, gpointer data) {
  static_cast<std::shared_ptr<Answer<bool>>*>(data)->get()->give(true);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void free_message(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Answer<bool>>*>(data); }

}  // namespace

GtkDialogs::GtkDialogs(EventLoopDispatch dispatch, ParentWindow parent)
    : dispatch_(std::move(dispatch)), parent_(std::move(parent)) {}

std::optional<std::vector<std::filesystem::path>> GtkDialogs::choose(const FileChooserRequest& request) {
  auto call = std::make_shared<ChooserCall>();
  auto answer = call->answer.future();
  dispatch_([call, request, parent = parent_]() mutable {
    show_chooser(request, parent ? parent() : nullptr, std::move(call));
  });
  return answer.get();
}

void GtkDialogs::show(const MessageRequest& request) {
  auto answer = std::make_shared<Answer<bool>>(false);
  auto closed = answer->future();
  dispatch_([answer, request, parent = parent_]() mutable {
    GtkWidget* dialog = gtk_message_dialog_new(parent ? parent() : nullptr, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               message_type(request.kind), GTK_BUTTONS_OK, "%s", request.message.c_str());
    if (!request.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response),
                          new std::shared_ptr<Answer<bool>>(std::move(answer)), free_message, GConnectFlags{});
    gtk_widget_show(dialog);
  });
  closed.get();
}

}  // namespace quillane::gtk
