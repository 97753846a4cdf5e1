/*
 * Times the host's part of each page call and hands those times, memory readings and main-loop
 * lateness to the page through a "bench" message handler. The extern "C" definitions at the end
 * shadow WebKit and GLib entry points, forward to the library's own through dlsym(RTLD_NEXT), and
 * stamp arrivals and answers into the shared `times` record. The emission hook stamps message
 * arrivals, and the scheme shim stamps fetch arrivals. attach makes a Run for the window and
 * registers the handler and the home-page script. Once the page reports "drawn", one script runs,
 * and its result is printed as a single "bench" line before the window closes.
 */
#include "bench_support.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_scripts.hpp"

namespace quillane::bench {
namespace {

// Monotonic clock, so wall-clock changes don't skew differences; 2 s plus 500 000 ns gives 2 000
// 500 µs.
double monotonic_us() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Wall-clock milliseconds, the only clock comparable with the value read from
// QUILLANE_BENCH_T0_MS.
double realtime_ms() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Host time of each call, arrival to answer, in microseconds. The event-loop
// thread is the only one that arrives or answers.
struct CallTimes {
  // Read and reset to 0 by the reply wrapper, so a reply with no stamped arrival records nothing.
  double message_arrival = 0;  // 0: no message call in flight
  std::vector<double> message;
  std::vector<double> message_arrivals;
  // Keyed by request so that answers given out of order still meet their own arrival; answered
  // entries are erased.
  std::map<WebKitURISchemeRequest*, double> fetch_arrivals;
  std::vector<double> fetch;
  // Keeps every arrival, answered or not, unlike fetch_arrivals.
  std::vector<double> fetch_starts;
  // The program's part of a message call up to its answer posted to the
  // event loop by another thread (the connection worker), and from there to
  // the answer handed to WebKit: where a statement's hop goes.
  std::atomic<double> posted_at{0};
  std::vector<double> message_until_posted;
  std::vector<double> message_after_posted;
} times;

// The name of the source through which other threads hand work to the
// event loop (host/gtk/event_loop_dispatch.cpp).
constexpr std::string_view posted_work_source = "quillane posted work";

// Detail of the "quillane" handler name, set by install_call_timing; on_emission ignores other
// details.
GQuark channel_quark = 0;
// -1 means unset; the compare-exchange in note_document_request keeps only the first value when
// threads race.
std::atomic<double> document_ms{-1};

// Milliseconds since the runner's time zero, or -1 without it; T0 1000 and now 1250 give 250.
double since_start_ms() {
  const char* t0 = std::getenv("QUILLANE_BENCH_T0_MS");
  return t0 ? realtime_ms() - std::atof(t0) : -1;
}
// Null until set_prepare is called; a "prepare" request then does nothing.
Prepare prepare_large = nullptr;

// Stamps each "quillane" message and clears any posted time left from the previous call; returning
// TRUE keeps the hook installed.
gboolean on_emission(GSignalInvocationHint* hint, guint, const GValue*, gpointer) {
  if (hint->detail != channel_quark) return TRUE;
  times.posted_at = 0;
  times.message_arrival = monotonic_us();
  times.message_arrivals.push_back(times.message_arrival);
  return TRUE;
}

// Keeps the program's own scheme handler and destroy notify so the wrapper can call it and later
// release its data.
struct SchemeShim {
  WebKitURISchemeRequestCallback callback;
  gpointer data;
  GDestroyNotify destroy;
};

// Notes the arrival, then hands the request unchanged to the program's handler.
void on_ipc_scheme(WebKitURISchemeRequest* request, gpointer shim) {
  const double now = monotonic_us();
  times.fetch_arrivals[request] = now;
  times.fetch_starts.push_back(now);
  auto* inner = static_cast<SchemeShim*>(shim);
  inner->callback(request, inner->data);
}

// Requests with no recorded arrival have no entry and are skipped; erasing keeps the map to
// requests still in flight.
void fetch_answered(WebKitURISchemeRequest* request, double at) {
  const auto it = times.fetch_arrivals.find(request);
  if (it == times.fetch_arrivals.end()) return;
  times.fetch.push_back(at - it->second);
  times.fetch_arrivals.erase(it);
}

// RTLD_NEXT finds the next definition after this executable's, the library's, so the wrappers call
// through without calling themselves.
template <typename Fn>
Fn real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// A line such as "VmRSS:   123456 kB" gives 123456, since stol skips the blanks and stops at "
// kB"; a missing field gives -1.
long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

// Sets the process's peak back to what it holds now (Linux 4.0 and later).
bool reset_peak() {
  // False when the file can't be opened or the write fails.
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// The main loop's lateness while the records page is visited: a 5 ms timer
// on the default main context, at the priority of input, and how much later
// than 5 ms after its last turn each turn came. Marks split the turns into
// visits.
struct Lateness {
  // Source id; 0 while no timer runs.
  guint timer = 0;
  double last_us = 0;
  std::vector<double> late_ms;
  std::vector<std::size_t> marks;
} lateness;

constexpr guint lateness_period_ms = 5;

gboolean lateness_tick(gpointer) {
  const double now = monotonic_us();
  // Turns 7.2 ms apart count 2.2 ms late; an early turn counts 0.
  lateness.late_ms.push_back(std::max(0.0, (now - lateness.last_us) / 1000 - lateness_period_ms));
  lateness.last_us = now;
  return G_SOURCE_CONTINUE;
}

void start_lateness() {
  lateness = Lateness{};
  // Set before the timer starts so the first turn is measured from here, not from a stale value.
  lateness.last_us = monotonic_us();
  lateness.timer = g_timeout_add_full(G_PRIORITY_DEFAULT, lateness_period_ms, lateness_tick, nullptr, nullptr);
}

double worst_of(std::vector<double>::const_iterator from, std::vector<double>::const_iterator to) {
  // An empty range gives 0 instead of dereferencing its end.
  return from == to ? 0 : *std::max_element(from, to);
}

nlohmann::json stop_lateness() {
  if (lateness.timer) g_source_remove(lateness.timer);
  lateness.timer = 0;
  lateness_tick(nullptr);  // the turn in progress counts too
  const auto& late = lateness.late_ms;
  std::vector<double> sorted = late;
  std::sort(sorted.begin(), sorted.end());
  // Index min(n-1, n*99/100): 200 turns pick index 198, 50 turns index 49, a single turn index 0.
  const auto p99 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  nlohmann::json visits = nlohmann::json::array();
  for (std::size_t i = 0; i < lateness.marks.size(); ++i) {
    // A visit runs from its mark to the next mark, the last to the end; turns before the first
    // mark belong to no visit.
    const std::size_t end = i + 1 < lateness.marks.size() ? lateness.marks[i + 1] : late.size();
    visits.push_back(worst_of(late.begin() + static_cast<long>(lateness.marks[i]), late.begin() + static_cast<long>(end)));
  }
  return {{"turns", late.size()}, {"worstMs", worst_of(late.begin(), late.end())}, {"p99Ms", p99},
          {"worstByVisitMs", visits}};
}

// The records visits (records_visits.js) instead of the calls, when the
// runner asks for them; their arguments come from the runner as well.
bool visits_records() {
  // Only the exact value "records" selects the visits.
  const char* visits = std::getenv("QUILLANE_BENCH_VISITS");
  return visits && std::string(visits) == "records";
}

// Missing or non-numeric values both give 0.
int env_number(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : 0;
}

// Made by attach and shared as user data by the handler, the idle start and the timeout.
struct Run {
  WebKitWebView* view;
  GtkWindow* window;
  std::string mode;
  const std::string* key;
  // -1 until the first "drawn" message.
  double start_ms = -1;
  nlohmann::json page_start = nullptr;  // the page's own clock at the drawn frame
  // Keeps a second "drawn" from running the measuring script again.
  bool started = false;
};

// Set for a run that only times the start (and answers the page as drawn).
bool start_only() { return std::getenv("QUILLANE_BENCH_START_ONLY") != nullptr; }

// Flushed before closing so the runner gets the line even if the process ends right after.
void finish(Run* run, const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  gtk_window_close(run->window);
}

// A failed call prints "bench-failed" with the error message; otherwise the result is parsed
// without throwing, bad text becoming a discarded value.
void measured(GObject* view, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<Run*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    finish(run, std::string("bench-failed ") + (error ? error->message : "no answer"));
    g_clear_error(&error);
    return;
  }
  char* text = jsc_value_to_string(value);
  nlohmann::json report;
  report["mode"] = run->mode;
  report["start_ms"] = run->start_ms;
  report["document_ms"] = document_ms.load();
  report["page_start"] = run->page_start;
  // Same check that chose the script, so the key matches what ran.
  report[visits_records() ? "visits" : "calls"] = nlohmann::json::parse(text ? text : "null", nullptr, false);
  g_free(text);
  g_object_unref(value);
  finish(run, "bench " + report.dump());
}

void start_measuring(Run* run) {
  if (run->started) return;
  run->started = true;
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "mode", "s", run->mode.c_str());
  g_variant_dict_insert(&args, "key", "s", run->key ? run->key->c_str() : "");
  const bool records = visits_records();
  if (records) {
    const char* newest = std::getenv("QUILLANE_BENCH_NEWEST");
    g_variant_dict_insert(&args, "classes", "i", env_number("QUILLANE_BENCH_CLASSES"));
    g_variant_dict_insert(&args, "records", "i", env_number("QUILLANE_BENCH_RECORDS"));
    g_variant_dict_insert(&args, "newest", "s", newest ? newest : "");
  }
  // Records visits win over start_only; otherwise the calls script runs.
  const char* script = records ? records_visits_script : start_only() ? home_snapshot_script : bench_calls_script;
  webkit_web_view_call_async_javascript_function(run->view, script, -1, g_variant_dict_end(&args), nullptr, nullptr,
                                                 nullptr, measured, run);
}

// Empties the series so each "host-times" answer covers only calls since the previous one.
nlohmann::json take(std::vector<double>& series) {
  nlohmann::json list = series;
  series.clear();
  return list;
}

gboolean on_bench_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                          gpointer data) {
  auto* run = static_cast<Run*>(data);
  char* text = jsc_value_to_json(message, 0);
  const auto ask = nlohmann::json::parse(text ? text : "null", nullptr, false);
  g_free(text);
  // Anything but an array led by a string gives an empty name, which matches no branch and answers
  // null.
  const std::string what = ask.is_array() && !ask.empty() && ask[0].is_string() ? ask[0].get<std::string>() : "";
  nlohmann::json answer = nullptr;
  if (what == "drawn") {
    // Only the first "drawn" sets the start.
    if (run->start_ms < 0) run->start_ms = since_start_ms();
    if (ask.size() > 1) run->page_start = ask[1];
    // Deferred to an idle turn so this reply is returned before the measuring script is called.
    g_idle_add([](gpointer r) {
      start_measuring(static_cast<Run*>(r));
      return G_SOURCE_REMOVE;
    }, run);
  } else if (what == "host-times") {
    answer = {{"message", take(times.message)},
              {"fetch", take(times.fetch)},
              {"messageArrivals", take(times.message_arrivals)},
              {"messageUntilPosted", take(times.message_until_posted)},
              {"messageAfterPosted", take(times.message_after_posted)},
              {"fetchArrivals", take(times.fetch_starts)}};
  } else if (what == "mem-reset") {
    answer = {{"reset", reset_peak()}, {"rss_kib", status_kib("VmRSS")}};
  } else if (what == "mem-peak") {
    answer = {{"hwm_kib", status_kib("VmHWM")}, {"rss_kib", status_kib("VmRSS")}};
  } else if (what == "lateness-start") {
    start_lateness();
  } else if (what == "lateness-mark") {
    // The mark is the index of the next sample, so the visit begins with the next turn.
    lateness.marks.push_back(lateness.late_ms.size());
  } else if (what == "lateness-stop") {
    answer = stop_lateness();
  } else if (what == "prepare") {
    if (prepare_large) prepare_large();
  }
  // Every branch reaches this reply, null where nothing is asked back, so the page's call always
  // gets an answer.
  JSCValue* value = jsc_value_new_from_json(jsc_value_get_context(message), answer.dump().c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

}  // namespace

void install_call_timing() {
  channel_quark = g_quark_from_static_string("quillane");
  g_type_class_ref(WEBKIT_TYPE_USER_CONTENT_MANAGER);  // its signals exist once its class does
  // The hook is added with detail 0, which matches every handler name; on_emission filters for
  // "quillane".
  const guint signal = g_signal_lookup("script-message-with-reply-received", WEBKIT_TYPE_USER_CONTENT_MANAGER);
  g_signal_add_emission_hook(signal, 0, on_emission, nullptr, nullptr);
}

void set_prepare(Prepare prepare) { prepare_large = prepare; }

void note_document_request() {
  double unset = -1;
  // Swaps in the time only while the value is still -1.
  document_ms.compare_exchange_strong(unset, since_start_ms());
}

void attach(WebKitWebView* view, GtkWindow* window, const std::string& mode, const std::string* key) {
  auto* run = new Run{view, window, mode, key};
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bench", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::bench", G_CALLBACK(on_bench_message), run);
  // Injected at document start in the top frame, so it is in place before the home page can draw.
  WebKitUserScript* script = webkit_user_script_new(home_drawn_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  // A page that never draws must not hold the run forever.
  g_timeout_add_seconds(240, [](gpointer r) -> gboolean {
    finish(static_cast<Run*>(r), "bench-failed no result within 240 s");
    return G_SOURCE_REMOVE;
  }, run);
}

}  // namespace quillane::bench

// The executable's own definitions of these WebKit entry points come first for
// every caller in it; each forwards to WebKit's and notes the time.
extern "C" {

void webkit_script_message_reply_return_value(WebKitScriptMessageReply* reply, JSCValue* value) {
  using Fn = void (*)(WebKitScriptMessageReply*, JSCValue*);
  // Looked up once, on the first call.
  static const Fn forward = quillane::bench::real<Fn>("webkit_script_message_reply_return_value");
  forward(reply, value);
  auto& times = quillane::bench::times;
  // Only calls stamped by on_emission count; resetting to 0 stops a later reply from using the
  // same arrival.
  if (times.message_arrival > 0) {
    const double now = quillane::bench::monotonic_us();
    times.message.push_back(now - times.message_arrival);
    // A post at or before the arrival (or none) adds no split; arrival 100, post 340 and answer
    // 400 give 240 and 60.
    if (const double posted = times.posted_at; posted > times.message_arrival) {
      times.message_until_posted.push_back(posted - times.message_arrival);
      times.message_after_posted.push_back(now - posted);
    }
    times.message_arrival = 0;
  }
}

// Notes when another thread posts work to the event loop while a message call is in flight.
void g_source_set_ready_time(GSource* source, gint64 ready_time) {
  using Fn = void (*)(GSource*, gint64);
  static const Fn forward = quillane::bench::real<Fn>("g_source_set_ready_time");
  auto& times = quillane::bench::times;
  // A ready time of 0 asks for dispatch now; only the first post during a call is kept, told apart
  // by the source's name.
  if (ready_time == 0 && times.posted_at == 0) {
    const char* name = g_source_get_name(source);
    if (name && name == quillane::bench::posted_work_source) times.posted_at = quillane::bench::monotonic_us();
  }
  forward(source, ready_time);
}

void webkit_web_context_register_uri_scheme(WebKitWebContext* context, const gchar* scheme,
                                            WebKitURISchemeRequestCallback callback, gpointer data,
                                            GDestroyNotify destroy) {
  using Fn = void (*)(WebKitWebContext*, const gchar*, WebKitURISchemeRequestCallback, gpointer, GDestroyNotify);
  static const Fn forward = quillane::bench::real<Fn>("webkit_web_context_register_uri_scheme");
  // Other schemes go straight to WebKit unchanged.
  if (std::string(scheme) != "quillane-ipc") return forward(context, scheme, callback, data, destroy);
  auto* shim = new quillane::bench::SchemeShim{callback, data, destroy};
  // The destroy handed to WebKit calls the program's own destroy on its data, then frees the shim.
  forward(context, scheme, quillane::bench::on_ipc_scheme, shim, [](gpointer s) {
    auto* inner = static_cast<quillane::bench::SchemeShim*>(s);
    if (inner->destroy) inner->destroy(inner->data);
    delete inner;
  });
}

void webkit_uri_scheme_request_finish_with_response(WebKitURISchemeRequest* request,
                                                    WebKitURISchemeResponse* response) {
  using Fn = void (*)(WebKitURISchemeRequest*, WebKitURISchemeResponse*);
  static const Fn forward = quillane::bench::real<Fn>("webkit_uri_scheme_request_finish_with_response");
  forward(request, response);
  // Stamped after forwarding, so the fetch time includes WebKit's handling of the answer.
  quillane::bench::fetch_answered(request, quillane::bench::monotonic_us());
}

void webkit_uri_scheme_request_finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length,
                                      const gchar* content_type) {
  using Fn = void (*)(WebKitURISchemeRequest*, GInputStream*, gint64, const gchar*);
  static const Fn forward = quillane::bench::real<Fn>("webkit_uri_scheme_request_finish");
  forward(request, stream, length, content_type);
  // Same timing as the response variant, for answers given as a stream.
  quillane::bench::fetch_answered(request, quillane::bench::monotonic_us());
}

}  // extern "C"
