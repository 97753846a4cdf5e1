// A transport-neutral request and answer for the page's two channels (the
// page's own files and the command bridge). The GTK layer and the test host
// both translate to and from these, so the protocol logic lives in the core.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillane {

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // full URL as received, e.g. "quillane://localhost/assets/x.js"
  std::map<std::string, std::string> headers;  // names in lower case
  std::vector<std::uint8_t> body;
};

struct HttpResponse {
  int status = 200;
  std::map<std::string, std::string> headers;  // names as sent, e.g. "Content-Type"
  std::vector<std::uint8_t> body;
};

}  // namespace quillane
