// The program with a probe: the same start routine and window, plus a script
// run in the page once it has loaded. Prints what it saw on standard output,
// one "name value" line each, then closes the window as a user would.
#include <glib.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

#include "probe_script.hpp"
#include "start_host.hpp"

namespace {

double now_ms() { return static_cast<double>(g_get_real_time()) / 1000.0; }

void report(const char* name, const std::string& value) {
  std::printf("%s %s\n", name, value.c_str());
  std::fflush(stdout);
}

void report_time(const char* name) { report(name, std::to_string(now_ms())); }

// The most this process held in memory, from the kernel's own count.
std::string peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::to_string(std::stol(line.substr(6)));
  return "unknown";
}

// What the window shows of its record, after asking it to shrink below its minimum.
void report_window(GtkWindow* window) {
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  GdkPixbuf* icon = gtk_window_get_icon(window);
  const char* title = gtk_window_get_title(window);
  char text[256];
  std::snprintf(text, sizeof text,
                "{\"title\":\"%s\",\"width\":%d,\"height\":%d,\"resizable\":%s,\"icon\":[%d,%d,%d],\"focus\":%s}",
                title ? title : "", width, height, gtk_window_get_resizable(window) ? "true" : "false",
                icon ? gdk_pixbuf_get_width(icon) : 0, icon ? gdk_pixbuf_get_height(icon) : 0,
                icon ? gdk_pixbuf_get_n_channels(icon) : 0, gtk_window_is_active(window) ? "true" : "false");
  report("window", text);
}

void probe_done(GObject* view, GAsyncResult* result, gpointer window) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  report_window(GTK_WINDOW(window));
  if (value) {
    char* text = jsc_value_to_string(value);
    report("probe", text);
    g_free(text);
    g_object_unref(value);
  } else {
    report("probe-failed", error ? error->message : "no answer");
    g_clear_error(&error);
  }
  gtk_window_close(GTK_WINDOW(window));
}

void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  report_time("load-finished");
  gtk_window_resize(GTK_WINDOW(window), 400, 300);
  webkit_web_view_call_async_javascript_function(view, quillane::smoke::probe_script, -1, nullptr, nullptr,
                                                 nullptr, nullptr, probe_done, window);
}

}  // namespace

int main() {
  report_time("main");
  quillane::gtk::WindowHooks hooks;
  hooks.adapt_services = [](quillane::WindowServices& services) {
    services.assets = [inner = services.assets](quillane::HttpRequest request, quillane::HttpReply reply) {
      static std::atomic<bool> first{true};
      if (first.exchange(false)) report_time("document-request");
      inner(std::move(request), std::move(reply));
    };
    services.ipc = [inner = services.ipc](quillane::HttpRequest request, quillane::CallingContext caller,
                                          quillane::HttpReply reply) {
      static std::atomic<bool> first{true};
      if (first.exchange(false)) report_time("first-command");
      // A byte answer for the page to decode: no command of the program answers bytes without a picked file.
      if (request.url.ends_with("/probe-bytes")) {
        std::vector<std::uint8_t> bytes(256);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
        reply(quillane::HttpResponse{200, {{"Content-Type", "application/octet-stream"}}, std::move(bytes)});
        return;
      }
      inner(std::move(request), std::move(caller), std::move(reply));
    };
  };
  hooks.window_made = [](GtkWindow* window, WebKitWebView* view, const quillane::WindowConfig&) {
    g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), window);
    // A page that never loads must not hold the test forever.
    g_timeout_add_seconds(60, [](gpointer w) -> gboolean {
      report("probe-failed", "the page did not load within 60 s");
      gtk_window_close(GTK_WINDOW(w));
      return G_SOURCE_REMOVE;
    }, window);
  };
  if (const int code = quillane::host_main(hooks); code != 0) return code;
  report("peak-rss-kib", peak_rss_kib());
  report_time("exit");
  return 0;
}
