// A transport-neutral request and answer for the page's two channels (the
// page's own files and the command bridge). The GTK layer and the test host
// both translate to and from these, so the protocol logic lives in the core.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/ascii.hpp"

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

// An answer's header names keep the case they were written in, so the
// content type is found whatever its case.
inline bool is_content_type_header(std::string_view name) { return ascii_equal_ignoring_case(name, "content-type"); }

// The answer's content type; empty when it names none.
inline std::string_view content_type(const HttpResponse& response) {
  for (const auto& [name, value] : response.headers)
    if (is_content_type_header(name)) return value;
  return {};
}

}  // namespace quillane
