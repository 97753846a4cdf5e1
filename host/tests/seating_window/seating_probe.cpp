// The program with a teacher in it: the same start routine and window, a
// script that works the seating tab through the page, and a hand for the
// native save dialog, which picks the folder given in QUILLANE_EXPORT_DIR and
// keeps the name the page proposed. Prints "chooser …" and "report …" lines.
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "start_host.hpp"
#include "teacher_script.hpp"

namespace {

void report(const char* name, const std::string& value) {
  std::printf("%s %s\n", name, value.c_str());
  std::fflush(stdout);
}

std::string owned(gchar* text) {
  std::string value = text ? text : "";
  g_free(text);
  return value;
}

// Looks for a shown file chooser; once its folder is the export folder, accepts it.
gboolean answer_chooser(gpointer) {
  static GtkFileChooserDialog* seen = nullptr;
  const char* folder = std::getenv("QUILLANE_EXPORT_DIR");
  GList* windows = gtk_window_list_toplevels();
  GtkFileChooserDialog* shown = nullptr;
  for (GList* item = windows; item; item = item->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
      shown = GTK_FILE_CHOOSER_DIALOG(item->data);
  g_list_free(windows);
  if (!shown || !folder) return G_SOURCE_CONTINUE;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(shown);
  if (shown != seen) {
    seen = shown;
    report("chooser", std::string(gtk_window_get_title(GTK_WINDOW(shown)) ? gtk_window_get_title(GTK_WINDOW(shown)) : "") +
                          " | " + owned(gtk_file_chooser_get_current_name(chooser)));
    gtk_file_chooser_set_current_folder(chooser, folder);
    return G_SOURCE_CONTINUE;
  }
  // The chooser loads the folder in the background; answer once it shows it.
  if (owned(gtk_file_chooser_get_current_folder(chooser)) != folder) return G_SOURCE_CONTINUE;
  gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_ACCEPT);
  return G_SOURCE_CONTINUE;
}

void snapshot_done(GObject* view, GAsyncResult* result, gpointer window) {
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (surface) {
    cairo_surface_write_to_png(surface, std::getenv("QUILLANE_SNAPSHOT"));
    cairo_surface_destroy(surface);
  }
  g_clear_error(&error);
  gtk_window_close(GTK_WINDOW(window));
}

void script_done(GObject* view, GAsyncResult* result, gpointer window) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) {
    report("report", owned(jsc_value_to_string(value)));
    g_object_unref(value);
  } else {
    report("report", std::string("{\"failure\":\"") + (error ? error->message : "no answer") + "\"}");
    g_clear_error(&error);
  }
  // What the teacher saw at the end, for a person to look at.
  if (std::getenv("QUILLANE_SNAPSHOT")) {
    webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(view), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 nullptr, snapshot_done, window);
    return;
  }
  gtk_window_close(GTK_WINDOW(window));
}

void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(view, quillane::seating_window::teacher_script, -1, nullptr, nullptr,
                                                 nullptr, nullptr, script_done, window);
}

}  // namespace

int main() {
  quillane::gtk::WindowHooks hooks;
  hooks.window_made = [](GtkWindow* window, WebKitWebView* view, const quillane::WindowConfig&) {
    g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), window);
    g_timeout_add(100, answer_chooser, nullptr);
    g_timeout_add_seconds(150, [](gpointer w) -> gboolean {
      report("report", "{\"failure\":\"the teacher did not finish within 150 s\"}");
      gtk_window_close(GTK_WINDOW(w));
      return G_SOURCE_REMOVE;
    }, window);
  };
  return quillane::host_main(hooks);
}
