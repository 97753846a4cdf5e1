#include "gtk/script_message_channel.hpp"

#include <atomic>
#include <memory>

#include "core/bridge/ascii.hpp"
#include "gtk/event_loop_dispatch.hpp"
#include "gtk/glib_ptr.hpp"

namespace quillane::gtk {
namespace {

std::string text_of(JSCValue* value) {
  GCharPtr text(jsc_value_to_string(value));
  return text ? text.get() : "";
}

GObjectPtr<JSCValue> element(JSCValue* array, unsigned index) {
  return adopt(jsc_value_object_get_property_at_index(array, index));
}

void read_headers(JSCValue* object, std::map<std::string, std::string>& headers) {
  if (!jsc_value_is_object(object)) return;
  gchar** names = jsc_value_object_enumerate_properties(object);
  if (!names) return;
  for (gchar** name = names; *name; ++name) {
    auto value = adopt(jsc_value_object_get_property(object, *name));
    if (value && jsc_value_is_string(value.get())) headers[ascii_lower(*name)] = text_of(value.get());
  }
  g_strfreev(names);
}

// Script messages carry JSON-like values only (a typed array arrives as a
// plain object), so the channel takes JSON texts; bytes go by the IPC scheme.
bool read_body(JSCValue* value, std::vector<std::uint8_t>& body) {
  if (!jsc_value_is_string(value)) return false;
  const std::string text = text_of(value);
  body.assign(text.begin(), text.end());
  return true;
}

// [path, headers, body]: path is what follows the IPC base (the percent-encoded
// command name), body the JSON text of the arguments.
bool read_message(JSCValue* message, const std::string& base, HttpRequest& request) {
  if (!jsc_value_is_array(message)) return false;
  auto path = element(message, 0);
  auto headers = element(message, 1);
  auto body = element(message, 2);
  if (!path || !jsc_value_is_string(path.get())) return false;
  request.method = "POST";
  request.url = base + text_of(path.get());
  if (headers) read_headers(headers.get(), request.headers);
  return body && read_body(body.get(), request.body);
}

std::string content_type(const HttpResponse& response) {
  for (const auto& [name, value] : response.headers)
    if (ascii_lower(name) == "content-type") return value;
  return "";
}

// [status, content type, body]: the body as text, bytes in base64 for the
// same reason as above.
GObjectPtr<JSCValue> answer_value(JSCContext* context, HttpResponse response) {
  const std::string type = content_type(response);
  GObjectPtr<JSCValue> body;
  if (type.rfind("application/octet-stream", 0) == 0) {
    GCharPtr encoded(g_base64_encode(response.body.data(), response.body.size()));
    body = adopt(jsc_value_new_string(context, encoded.get()));
  } else {
    GBytesPtr text(g_bytes_new(response.body.data(), response.body.size()));
    body = adopt(jsc_value_new_string_from_bytes(context, text.get()));
  }
  GPtrArray* items = g_ptr_array_new();
  auto status = adopt(jsc_value_new_number(context, response.status));
  auto kind = adopt(jsc_value_new_string(context, type.c_str()));
  g_ptr_array_add(items, status.get());
  g_ptr_array_add(items, kind.get());
  g_ptr_array_add(items, body.get());
  auto array = adopt(jsc_value_new_array_from_garray(context, items));
  g_ptr_array_unref(items);
  return array;
}

struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  const auto& channel = *static_cast<const ScriptMessageChannel*>(data);
  // Held until the answer, then released on the event-loop thread.
  auto pending = std::shared_ptr<PendingReply>(
      new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))},
      [](PendingReply* p) { run_on_event_loop([p] { delete p; }); });
  auto answered = std::make_shared<std::atomic<bool>>(false);
  HttpReply answer = [pending, answered](HttpResponse response) {
    if (answered->exchange(true)) return;
    auto shared = std::make_shared<HttpResponse>(std::move(response));
    run_on_event_loop([pending, shared] {
      auto value = answer_value(pending->context, std::move(*shared));
      webkit_script_message_reply_return_value(pending->reply, value.get());
    });
  };

  HttpRequest request;
  if (!read_message(message, channel.ipc_base_url, request)) {
    const std::string text = "\"malformed call\"";
    answer(HttpResponse{400, {{"Content-Type", "application/json"}}, {text.begin(), text.end()}});
    return TRUE;
  }
  channel.ipc(std::move(request), channel.calling_context(), std::move(answer));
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
