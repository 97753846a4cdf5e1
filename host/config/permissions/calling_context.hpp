// Whether a call comes from the page the host itself serves (a local call) or
// from a page of anywhere else (remote), decided from the URL of the page in
// the webview that received the call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillane {

struct LocalPage {
  // Origins under which this host serves its page: "quillane://localhost", or
  // the test host's "http://127.0.0.1:PORT".
  std::vector<std::string> origins;
  // The host's own protocols: a page on "{protocol}.localhost" is local too.
  std::vector<std::string> protocols;
};

// "scheme://host[:port]" of a URL, scheme and host in lower case; empty when
// the URL has no authority.
std::string url_origin(std::string_view url);

bool is_local_call(std::string_view page_url, const LocalPage& page);

}  // namespace quillane
