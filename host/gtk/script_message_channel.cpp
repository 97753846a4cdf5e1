#include "gtk/script_message_channel.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/bridge/ascii.hpp"
#include "gtk/event_loop_dispatch.hpp"
#include "gtk/glib_ptr.hpp"

namespace quillane::gtk {
namespace {

// Each JSC value the host touches costs a wrapper object, so a message is one
// text: the path (what follows the IPC base: the percent-encoded command
// name), a line break, the headers as a JSON object of texts, a line break,
// and the JSON text of the arguments. Neither of the first two holds a line
// break, so the body is everything after the second.
bool read_message(JSCValue* message, const std::string& base, HttpRequest& request) {
  if (!jsc_value_is_string(message)) return false;
  GCharPtr text(jsc_value_to_string(message));
  if (!text) return false;
  const std::string_view all(text.get());
  const auto path_end = all.find('\n');
  const auto headers_end = path_end == std::string_view::npos ? path_end : all.find('\n', path_end + 1);
  if (headers_end == std::string_view::npos) return false;
  const auto headers = Json::parse(all.substr(path_end + 1, headers_end - path_end - 1), nullptr, false);
  if (!headers.is_object()) return false;
  request.method = "POST";
  request.url = base;
  request.url += all.substr(0, path_end);
  for (const auto& [name, value] : headers.items())
    if (value.is_string()) request.headers[ascii_lower(name)] = value.get<std::string>();
  const auto body = all.substr(headers_end + 1);
  request.body.assign(body.begin(), body.end());
  return true;
}

// The reply is one text as well: status, a line break, the content type, a
// line break, and the body as text, bytes in base64 (a script message
// carries no bytes). Written on the answering thread, so the event-loop
// thread only turns it into a JS string.
std::string answer_text(const HttpResponse& response) {
  const std::string_view type = content_type(response);
  const bool bytes_body = type.starts_with("application/octet-stream");
  std::string text;
  text.reserve(16 + type.size() + (bytes_body ? response.body.size() * 4 / 3 + 4 : response.body.size()));
  text += std::to_string(response.status);
  text += '\n';
  text += type;
  text += '\n';
  if (bytes_body) {
    GCharPtr encoded(g_base64_encode(response.body.data(), response.body.size()));
    text += encoded.get();
  } else {
    text.append(response.body.begin(), response.body.end());
  }
  return text;
}

GObjectPtr<JSCValue> answer_value(JSCContext* context, const std::string& text) {
  GBytesPtr bytes(g_bytes_new_static(text.data(), text.size()));
  return adopt(jsc_value_new_string_from_bytes(context, bytes.get()));
}

struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

void return_answer(const PendingReply& pending, const std::string& text) {
  auto value = answer_value(pending.context, text);
  webkit_script_message_reply_return_value(pending.reply, value.get());
}

// Most calls are answered by their connection's worker within a few tens of
// microseconds. The event-loop thread waits that long for the answer and
// returns it in the same turn: posted, it would cost the thread a wake from
// its poll and a turn of the main loop of its own, more than the call itself.
// A call that takes longer is answered through the loop as before, so the
// window is never held for more than this.
constexpr auto same_turn_wait = std::chrono::microseconds(200);

// One call's way back: answered once, in the turn it arrived in or later.
struct SameTurn {
  std::atomic<bool> answered{false};
  std::mutex mutex;
  bool waiting = true;  // the event-loop thread still takes the answer itself
  std::shared_ptr<const std::string> text;
  std::atomic<bool> ready{false};
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  const auto& channel = *static_cast<const ScriptMessageChannel*>(data);
  // Held until the answer, then released on the event-loop thread.
  auto pending = std::shared_ptr<PendingReply>(
      new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))},
      [](PendingReply* p) { run_on_event_loop([p] { delete p; }); });
  auto same_turn = std::make_shared<SameTurn>();
  HttpReply answer = [pending, same_turn](const HttpResponse& response) mutable {
    if (same_turn->answered.exchange(true)) return;
    auto text = std::make_shared<const std::string>(answer_text(response));
    {
      std::lock_guard lock(same_turn->mutex);
      if (same_turn->waiting) {
        // The waiting thread holds the reply too, and lets it go last, on
        // its own: released here, it would cost the loop a turn to free it.
        pending.reset();
        same_turn->text = std::move(text);
        same_turn->ready.store(true, std::memory_order_release);
        return;
      }
    }
    run_on_event_loop([pending, text] { return_answer(*pending, *text); });
  };

  HttpRequest request;
  if (read_message(message, channel.ipc_base_url, request)) {
    channel.ipc(std::move(request), channel.calling_context(), std::move(answer));
  } else {
    const std::string text = "\"malformed call\"";
    answer(HttpResponse{400, {{"Content-Type", wire::types::json}}, {text.begin(), text.end()}});
  }

  // Yielding, not sleeping: a sleeping thread's wake costs what is saved,
  // and on a machine of few cores the worker may need this one.
  const auto until = std::chrono::steady_clock::now() + same_turn_wait;
  while (!same_turn->ready.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
    std::this_thread::yield();
  std::shared_ptr<const std::string> text;
  {
    std::lock_guard lock(same_turn->mutex);
    same_turn->waiting = false;
    text = std::move(same_turn->text);
  }
  if (text) return_answer(*pending, *text);
  return TRUE;
}

}  // namespace

void register_script_message_channel(WebKitUserContentManager* manager, ScriptMessageChannel channel) {
  if (!channel.ipc) return;
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, script_message_handler_name,
                                                                         nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + script_message_handler_name;
  g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(on_message), new ScriptMessageChannel(std::move(channel)),
                        [](gpointer data, GClosure*) { delete static_cast<ScriptMessageChannel*>(data); },
                        GConnectFlags{});
}

}  // namespace quillane::gtk
