/*
 * Translates between WebKit's URI-scheme requests and the core's HttpRequest and HttpResponse.
 * read_scheme_request copies the method, URL, lower-cased headers and, on request, the whole body.
 * finish_scheme_request builds a WebKit response from a core answer without copying the body.
 * reply_on_event_loop wraps a request in a callable that any thread may call; the first call wins
 * and the WebKit work goes through run_on_event_loop.
 */
#include "gtk/scheme_request.hpp"

#include <atomic>
#include <memory>
#include <string>

#include "core/bridge/ascii.hpp"
#include "gtk/event_loop_dispatch.hpp"
#include "gtk/glib_ptr.hpp"

namespace quillane::gtk {
namespace {

// Reads synchronously in 64 KiB chunks. A read error ends the loop just as end of stream does, so
// the body keeps whatever arrived before it.
void read_all(GInputStream* stream, std::vector<std::uint8_t>& body) {
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    const gssize got = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (got <= 0) return;  // end, or a broken stream: the core judges what arrived
    body.insert(body.end(), chunk, chunk + got);
  }
}

}  // namespace

HttpRequest read_scheme_request(WebKitURISchemeRequest* request, bool with_body) {
  HttpRequest out;
  if (const char* method = webkit_uri_scheme_request_get_http_method(request)) out.method = method;
  if (const char* uri = webkit_uri_scheme_request_get_uri(request)) out.url = uri;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) out.headers[ascii_lower(name)] = value;
  }
  if (with_body) {
    if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
      read_all(body, out.body);
      // The getter hands over a reference to the body stream, which is dropped once the body has
      // been read.
      g_object_unref(body);
    }
  }
  return out;
}

void finish_scheme_request(WebKitURISchemeRequest* request, HttpResponse response) {
  // The body is moved to the heap and wrapped without copying. The free function deletes the
  // vector when the last GBytes reference goes, which may be after this returns, since the stream
  // holds one.
  auto* body = new std::vector<std::uint8_t>(std::move(response.body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
      body));
  // The exact length is passed to the response; an empty body gives 0.
  const auto size = static_cast<gint64>(g_bytes_get_size(bytes.get()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto answer = adopt(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The page sees a content type only when it is in the header map as well.
  if (const std::string type(content_type(response)); !type.empty())
    webkit_uri_scheme_response_set_content_type(answer.get(), type.c_str());
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

std::function<void(HttpResponse)> reply_on_event_loop(WebKitURISchemeRequest* request) {
  struct Pending {
    WebKitURISchemeRequest* request;
    std::atomic<bool> answered{false};
  };
  // The extra reference keeps the request valid while a reply is pending on another thread; the
  // deleter of Pending gives it back.
  g_object_ref(request);
  // WebKit objects are released on the event-loop thread only, whichever thread drops the last copy.
  std::shared_ptr<Pending> pending(new Pending{request}, [](Pending* p) {
    run_on_event_loop([request = p->request] { g_object_unref(request); });
    delete p;
  });
  return [pending](HttpResponse response) {
    // exchange lets only the first caller through, so a second reply, from any thread, returns
    // without touching the request.
    if (pending->answered.exchange(true)) return;
    // The response goes behind a shared pointer, so the posted job carries a pointer rather than
    // the body, and the body is moved out once when the job runs.
    auto shared = std::make_shared<HttpResponse>(std::move(response));
    // The job also holds pending, so the request reference outlives the finish call.
    run_on_event_loop([pending, shared] { finish_scheme_request(pending->request, std::move(*shared)); });
  };
}

}  // namespace quillane::gtk
