// The bare window: GTK 3 and WebKitGTK with nothing of the program's host
// between the page and the platform. It registers the same two schemes and
// the same script message handler: "quillane://localhost/" serves the built
// page straight from disk, and a call on either channel is answered at once
// with the constant answer of "SELECT 1", or, for the large select, with the
// same rows read from the same kind of table, written as JSON by hand.
//
//   quillane_bench_bare PAGE_DIST_FOLDER
#include <gtk/gtk.h>
#include <sqlite3.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "bench_support.hpp"
#include "gtk/page_rendering.hpp"

namespace {

// The page's own origin, sent as Access-Control-Allow-Origin on every answer so the page may read
// answers from the quillane-ipc scheme.
constexpr const char* page_origin = "quillane://localhost";
// Nine characters long, the length on_ipc_request passes for it.
constexpr const char* small_answer = "[{\"1\":1}]";
// The page's built folder, from the command line; requested paths are appended to it.
std::string dist;

std::string bench_file() { return std::string(g_get_home_dir()) + "/bench.db"; }

// Recreates the table large in bench.db with 100000 rows: for row 42, name is student-00000042 and
// note is 42 zero-padded to 100 digits; main registers it as the bench's prepare step.
void prepare_large() {
  sqlite3* db = nullptr;
  sqlite3_open(bench_file().c_str(), &db);
  sqlite3_exec(db,
               "DROP TABLE IF EXISTS large; CREATE TABLE large (id INTEGER PRIMARY KEY, name TEXT, note TEXT);"
               "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100000) "
               "INSERT INTO large SELECT x, printf('student-%08d', x), printf('%0100d', x) FROM n",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The rows as a JSON text, grown as they come like any handler would.
std::string* large_answer(const char* prefix = "") {
  // Kept on the heap because its GBytes owns it: bytes_of deletes it when the bytes are freed;
  // prefix goes before the opening bracket.
  auto* text = new std::string(prefix);
  text->push_back('[');
  sqlite3* db = nullptr;
  sqlite3_open(bench_file().c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, name, note FROM large ORDER BY id", -1, &statement, nullptr);
  // A row comes to under 160 characters (a 100-digit note, a 16-character name, an id of up to six
  // digits and the keys), well within 512, and none of the values needs JSON escaping.
  char row[512];
  bool first = true;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    // snprintf returns the length written, so exactly that many bytes are appended.
    const int size = std::snprintf(row, sizeof row, "%s{\"id\":%lld,\"name\":\"%s\",\"note\":\"%s\"}", first ? "" : ",",
                                   sqlite3_column_int64(statement, 0),
                                   reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                                   reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
    text->append(row, static_cast<std::size_t>(size));
    first = false;
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  text->push_back(']');
  return text;
}

// Any text containing "FROM large" counts, wherever it appears in the call.
bool asks_large(std::string_view body) { return body.find("FROM large") != std::string_view::npos; }

// Wraps the string's bytes without copying them; the free function deletes the string once the
// last reference goes, so the string must not change meanwhile.
GBytes* bytes_of(std::string* text) {
  return g_bytes_new_with_free_func(text->data(), text->size(), [](gpointer t) { delete static_cast<std::string*>(t); },
                                    text);
}

// By file suffix; anything else is served as application/octet-stream.
const char* content_type_of(const std::string& path) {
  const auto ends = [&](const char* suffix) { return g_str_has_suffix(path.c_str(), suffix); };
  if (ends(".html")) return "text/html";
  if (ends(".js")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".woff2")) return "font/woff2";
  if (ends(".woff")) return "font/woff";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  return "application/octet-stream";
}

// Finishes the request and releases body, so callers hand over their reference; the memory stream
// keeps its own.
void answer(WebKitURISchemeRequest* request, guint status, GBytes* body, const char* type) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", page_origin);
  soup_message_headers_append(headers, "Content-Type", type);
  // 204 answers a CORS preflight, which also needs the allowed method and headers; a max age of
  // 600 lets the browser reuse it for ten minutes.
  if (status == 204) {
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "content-type, quillane-invoke-key, path, options");
    soup_message_headers_append(headers, "Access-Control-Max-Age", "600");
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

void on_page_request(WebKitURISchemeRequest* request, gpointer) {
  quillane::bench::note_document_request();
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  gchar* contents = nullptr;
  gsize size = 0;
  std::string file = dist + path;
  // Any path with no file, such as a route of the page, falls back to index.html.
  if (!g_file_get_contents(file.c_str(), &contents, &size, nullptr)) {
    file = dist + "/index.html";
    g_file_get_contents(file.c_str(), &contents, &size, nullptr);
  }
  // g_bytes_new_take takes over the file contents, freed with the bytes.
  answer(request, 200, g_bytes_new_take(contents, size), content_type_of(file));
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer) {
  // Preflights get an empty 204 with the CORS headers.
  if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "OPTIONS") == 0) {
    answer(request, 204, g_bytes_new_static("", 0), "text/plain");
    return;
  }
  std::string body;
  if (GInputStream* stream = webkit_uri_scheme_request_get_http_body(request)) {
    // The body is read whole in 16 KiB chunks; a read of 0 at its end or -1 on error ends the
    // loop.
    char chunk[16 * 1024];
    gssize got;
    while ((got = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr)) > 0)
      body.append(chunk, static_cast<std::size_t>(got));
    g_object_unref(stream);
  }
  // Anything but the large select gets the constant answer, whatever command it names.
  GBytes* text = asks_large(body) ? bytes_of(large_answer()) : g_bytes_new_static(small_answer, 9);
  answer(request, 200, text, "application/json");
}

// The same text each way as the program's channel: "path\nheaders\nbody"
// in, "status\ntype\nbody" out.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  // The message is read as text only to look for the large select.
  gchar* text = jsc_value_to_string(message);
  const bool large = asks_large(text);
  g_free(text);
  constexpr const char* head = "200\napplication/json\n";
  // The reply is one JS string with the status and type lines ahead of the JSON, the large one
  // built with that head as its prefix.
  std::string* answer = large ? large_answer(head) : new std::string(std::string(head) + small_answer);
  GBytes* bytes = bytes_of(answer);
  JSCValue* value = jsc_value_new_string_from_bytes(jsc_value_get_context(message), bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  // TRUE tells WebKit the message is handled and answered through reply.
  return TRUE;
}

}  // namespace

// The page's own transport, answered in the page itself: the home page finds
// no classes at once, as the program's page does on a fresh database, and
// settles instead of waiting for a bridge that never comes.
constexpr const char* page_transport = R"js(
Object.defineProperty(globalThis, '__QUILLANE_IPC__', {
  value: Object.freeze({
    invoke: async (command, payload) =>
      command === 'plugin:sql|load' ? payload.db : command === 'plugin:sql|execute' ? [0, 0] : command === 'plugin:sql|select' ? [] : null,
  }),
})
)js";

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PAGE_DIST_FOLDER\n", argv[0]);
    return 2;
  }
  // Set before any request can arrive, since on_page_request reads it.
  dist = argv[1];
  gtk_init(&argc, &argv);
  quillane::bench::install_call_timing();
  quillane::bench::set_prepare(prepare_large);

  // Data and cache go to their own folders named quillane-bench-bare under the user's directories.
  gchar* data = g_build_filename(g_get_user_data_dir(), "quillane-bench-bare", nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), "quillane-bench-bare", nullptr);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr);
  g_free(data);
  g_free(cache);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {"quillane", "quillane-ipc"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(context, "quillane", on_page_request, nullptr, nullptr);
  webkit_web_context_register_uri_scheme(context, "quillane-ipc", on_ipc_request, nullptr, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The handler name matches the detail of the signal connected below; a null world name means the
  // page's default world.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "quillane", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::quillane", G_CALLBACK(on_message), nullptr);
  // Injected at document start in the top frame so __QUILLANE_IPC__ exists before any page script
  // runs; it is defined non-writable and frozen.
  WebKitUserScript* transport = webkit_user_script_new(page_transport, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, transport);
  webkit_user_script_unref(transport);

  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  quillane::gtk::draw_without_layers(view);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Quillane bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1120, 760);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  quillane::bench::attach(view, GTK_WINDOW(window), "bare", nullptr);
  // The root path, which on_page_request serves as index.html.
  webkit_web_view_load_uri(view, "quillane://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
