/*
 * Opens a path or a URL with the desktop's default handler. A path is checked for existence and
 * turned into a file URI. launch() posts the GIO call to the event-loop thread, and the calling
 * thread blocks on a promise until that call gives its outcome.
 */
#include "gtk/platform/gio_opener.hpp"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include <future>
#include <memory>

#include "gtk/glib_ptr.hpp"

namespace quillane::gtk {

Outcome<> GioOpener::open_path(const std::filesystem::path& file) {
  // GIO would answer "not found" late, from the launched program; say it here.
  if (!std::filesystem::exists(file)) return Failure{"No such file or directory: " + file.string()};
  const auto location = adopt(g_file_new_for_path(file.c_str()));
  const GCharPtr uri(g_file_get_uri(location.get()));
  return launch(uri.get());
}

Outcome<> GioOpener::open_url(const std::string& url) { return launch(url); }

Outcome<> GioOpener::launch(std::string uri) {
  // std::function needs a copyable callable and a promise is move-only, so the promise travels
  // behind a shared pointer.
  auto answer = std::make_shared<std::promise<Outcome<>>>();
  auto result = answer->get_future();
  // The launch context (startup notification, the display) belongs to the event-loop thread.
  dispatch_([answer, uri = std::move(uri)] {
    GdkDisplay* display = gdk_display_get_default();
    const GObjectPtr<GdkAppLaunchContext> context(display ? gdk_display_get_app_launch_context(display) : nullptr);
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(
        uri.c_str(), context ? G_APP_LAUNCH_CONTEXT(context.get()) : nullptr, &error);
    const GErrorPtr failure(error);
    if (launched) {
      answer->set_value(Outcome<>());
    } else {
      // When GIO gives no GError, the failure text names the URI instead.
      answer->set_value(Failure{failure ? std::string(failure->message) : std::string("failed to open ") + uri});
    }
  });
  // This blocks until the posted work has set the outcome.
  return result.get();
}

}  // namespace quillane::gtk
