/*
 * Builds one program window. It creates a WebKit context with its own website data, registers the
 * asset and IPC schemes on it, adds a content manager carrying the page scripts and the
 * script-message channel, and places a web view inside a GtkWindow shaped by the window record.
 * Scheme requests reach the static callbacks, which wrap each request with reply_on_event_loop and
 * pass it to the asset or IPC service; IPC calls also carry the calling context read from the
 * view. The destroy signal clears the widget pointers before on_closed runs, so the destructor
 * only destroys a window that still exists.
 */
#include "gtk/webview_window.hpp"

#include <stdexcept>
#include <vector>

#include "gtk/page_confinement.hpp"
#include "gtk/page_rendering.hpp"
#include "gtk/scheme_request.hpp"
#include "gtk/script_message_channel.hpp"

namespace quillane::gtk {
namespace {

// Joins with the platform separator, e.g. base "/home/u/.local/share" and name "app" give
// "/home/u/.local/share/app".
std::string user_folder(const char* base, const std::string& name) {
  GCharPtr path(g_build_filename(base, name.c_str(), nullptr));
  return path.get();
}

GObjectPtr<WebKitWebsiteDataManager> data_manager_for(const WindowConfig& window, const std::string& folder_name) {
  // An incognito window keeps nothing on disk. Otherwise data and cache go into a folder of the
  // given name under the user's data and cache directories.
  if (window.incognito) return adopt(webkit_website_data_manager_new_ephemeral());
  const std::string data = user_folder(g_get_user_data_dir(), folder_name);
  const std::string cache = user_folder(g_get_user_cache_dir(), folder_name);
  return adopt(webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                               cache.c_str(), nullptr));
}

void set_icon(GtkWindow* window, const WindowIcon& icon) {
  // The pixels must be exactly width × height × 4 bytes of RGBA; e.g. a 16×16 icon needs 1024
  // bytes. Any other size, or a zero dimension, leaves the icon unset.
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4)
    return;
  // g_bytes_new copies the pixels, so the pixbuf does not depend on the icon record.
  GBytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  // Alpha is on with 8 bits per sample, and the rowstride is width × 4, so rows have no padding.
  auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                icon.width * 4));
  gtk_window_set_icon(window, pixbuf.get());
}

void apply_geometry(GtkWindow* window, const WindowConfig& config) {
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry geometry{};
  int hints = 0;
  // If only one of a pair is given, the other side is 0 for a minimum or G_MAXINT for a maximum,
  // which leaves that dimension unbounded.
  if (config.min_width || config.min_height) {
    geometry.min_width = config.min_width.value_or(0);
    geometry.min_height = config.min_height.value_or(0);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    geometry.max_width = config.max_width.value_or(G_MAXINT);
    geometry.max_height = config.max_height.value_or(G_MAXINT);
    hints |= GDK_HINT_MAX_SIZE;
  }
  // Hints are applied only when at least one pair was given.
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // A position needs both coordinates; one alone is ignored.
  if (config.x && config.y) gtk_window_move(window, *config.x, *config.y);
  gtk_window_set_focus_on_map(window, config.focus);
}

void add_page_scripts(WebKitUserContentManager* manager, const std::vector<std::string>& scripts,
                      const std::string& page_origin) {
  // Only our own page in the top frame gets them.
  const std::string pattern = page_origin + "/*";
  const gchar* allow[] = {pattern.c_str(), nullptr};
  for (const auto& source : scripts) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    // The manager takes its own reference, so the local one is dropped at once.
    webkit_user_script_unref(script);
  }
}

}  // namespace

WebviewWindow::WebviewWindow(const WindowConfig& window, const WindowServices& services,
                             std::function<void()> on_closed)
    : services_(services),
      label_(window.label),
      page_origin_(services.asset_scheme + "://localhost"),
      on_closed_(std::move(on_closed)) {
  auto data = data_manager_for(window, services_.data_folder_name);
  web_context_ = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  if (!web_context_) throw std::runtime_error("the webview's context could not be made");
  // Our own schemes count as secure, so the page is a secure context as on a loopback http origin.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  // Both schemes are marked secure and CORS-enabled, so fetches from the asset origin to the IPC
  // origin pass through CORS like ordinary http.
  for (const auto& scheme : {services_.asset_scheme, services_.ipc_scheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
  // The window is the callback data and there is no destroy notify, so these callbacks rely on the
  // context, owned by the window, never outliving it.
  webkit_web_context_register_uri_scheme(web_context_.get(), services_.asset_scheme.c_str(), on_asset_request, this,
                                         nullptr);
  webkit_web_context_register_uri_scheme(web_context_.get(), services_.ipc_scheme.c_str(), on_ipc_request, this,
                                         nullptr);

  content_manager_ = adopt(webkit_user_content_manager_new());
  add_page_scripts(content_manager_.get(), services_.page_scripts, page_origin_);
  // calling_context is read through the captured this for each message, so it always reflects the
  // view's current URI.
  register_script_message_channel(content_manager_.get(),
                                  ScriptMessageChannel{services_.ipc_scheme + "://localhost/", services_.ipc,
                                                       [this] { return calling_context(); }});

  // The view starts with a floating reference that gtk_container_add sinks; from then on the
  // window owns the view.
  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                           "user-content-manager", content_manager_.get(), nullptr));
  if (!web_view_) throw std::runtime_error("the webview could not be made");
  draw_without_layers(web_view_);
  confine_to_page(web_view_, page_origin_);
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  apply_geometry(GTK_WINDOW(window_), window);
  set_icon(GTK_WINDOW(window_), services_.icon);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
}

WebviewWindow::~WebviewWindow() {
  // The handler is unregistered first, so no further message reaches a channel whose callback
  // captures this.
  webkit_user_content_manager_unregister_script_message_handler(content_manager_.get(), script_message_handler_name);
  if (window_) {
    // Disconnecting first keeps on_destroy from running on a half-destroyed object and from
    // calling on_closed during destruction.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
}

void WebviewWindow::show_and_load(const WindowConfig& window) {
  // The application path is served at the origin's root: "/" answers the document.
  webkit_web_view_load_uri(web_view_, (page_origin_ + "/").c_str());
  // The page is loaded even when the window stays hidden.
  if (!window.visible) return;
  gtk_widget_show_all(window_);
  if (window.focus) {
    gtk_window_present(GTK_WINDOW(window_));
    gtk_widget_grab_focus(GTK_WIDGET(web_view_));
  }
}

void WebviewWindow::on_asset_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* window = static_cast<WebviewWindow*>(self);
  // The reply is made before the handler check, so every path, including the 404, answers the
  // request exactly once.
  auto reply = reply_on_event_loop(request);
  if (!window->services_.assets) {
    reply(HttpResponse{404, {{"Content-Type", "text/plain"}}, {}});
    return;
  }
  // Asset requests are read without their body, while IPC requests carry it.
  window->services_.assets(read_scheme_request(request, false), std::move(reply));
}

void WebviewWindow::on_ipc_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* window = static_cast<WebviewWindow*>(self);
  auto reply = reply_on_event_loop(request);
  if (!window->services_.ipc) {
    // A missing IPC service answers 503, while missing assets answer 404.
    reply(HttpResponse{503, {{"Content-Type", "text/plain"}}, {}});
    return;
  }
  window->services_.ipc(read_scheme_request(request, true), window->calling_context(), std::move(reply));
}

CallingContext WebviewWindow::calling_context() const {
  // Who called comes from the webview that received the call, never from the request.
  const char* uri = web_view_ ? webkit_web_view_get_uri(web_view_) : nullptr;
  // An empty URI stands for a view with no page yet, or one that is already gone.
  return CallingContext{label_, label_, uri ? uri : ""};
}

// Once another document is committed the page before it is gone, and so is
// its reading of whatever the bridge still held for it.
void WebviewWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<WebviewWindow*>(self);
  // Commit, not finish, is the point at which the previous page is replaced.
  if (event == WEBKIT_LOAD_COMMITTED && window->services_.page_gone) window->services_.page_gone(window->label_);
}

void WebviewWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<WebviewWindow*>(self);
  // The pointers are cleared so that the destructor and calling_context treat the widgets as gone
  // instead of touching freed objects.
  window->window_ = nullptr;
  window->web_view_ = nullptr;
  if (window->on_closed_) window->on_closed_();
}

}  // namespace quillane::gtk
