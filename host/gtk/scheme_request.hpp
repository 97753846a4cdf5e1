// Translation between a WebKit URI-scheme request and the core's transport-
// neutral request and answer. Event-loop thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/bridge/http_message.hpp"

namespace quillane::gtk {

// Method, full URL, headers (names in lower case) and, when with_body, the body.
HttpRequest read_scheme_request(WebKitURISchemeRequest* request, bool with_body);

// Answers the request with status, headers (the content type among them) and body.
void finish_scheme_request(WebKitURISchemeRequest* request, HttpResponse response);

// A reply callable from any thread: the first call answers the request on the
// event-loop thread, later calls are ignored. The request is kept alive until
// then and released on the event-loop thread.
std::function<void(HttpResponse)> reply_on_event_loop(WebKitURISchemeRequest* request);

}  // namespace quillane::gtk
