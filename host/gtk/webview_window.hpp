// One window of the program: a GtkWindow made from its window record, with
// the default icon, holding a WebKitWebView whose context serves the page's
// origin and the IPC channel and keeps its data in the user's data folder.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/app/window_system.hpp"
#include "gtk/glib_ptr.hpp"

namespace quillane::gtk {

class WebviewWindow {
 public:
  // Throws std::runtime_error when the webview cannot be made.
  WebviewWindow(const WindowConfig& window, const WindowServices& services, std::function<void()> on_closed);
  ~WebviewWindow();
  WebviewWindow(const WebviewWindow&) = delete;
  WebviewWindow& operator=(const WebviewWindow&) = delete;

  WebKitWebView* web_view() const { return web_view_; }
  GtkWindow* window() const { return GTK_WINDOW(window_); }
  const std::string& page_origin() const { return page_origin_; }

  // Shows the window as the record asks and loads its page.
  void show_and_load(const WindowConfig& window);

 private:
  CallingContext calling_context() const;
  static void on_asset_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_ipc_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  WindowServices services_;
  std::string label_;
  std::string page_origin_;
  std::function<void()> on_closed_;
  GObjectPtr<WebKitWebContext> web_context_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  GtkWidget* window_ = nullptr;         // owned by GTK's toplevel list until destroyed
  WebKitWebView* web_view_ = nullptr;   // owned by window_
};

}  // namespace quillane::gtk
