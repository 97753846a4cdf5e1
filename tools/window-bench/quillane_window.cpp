// The program as shipped, with its start routine and window, plus the
// benchmark's timing and in-page measurements (bench_support). The run's key
// is read from the bridge script in the served document, so the page can also
// send raw calls without the bridge's wrappers.
#include <regex>
#include <string>

#include "bench_support.hpp"
#include "start_host.hpp"

namespace {

std::string key;  // the event-loop thread writes it before the page can be drawn

}  // namespace

int main() {
  quillane::bench::install_call_timing();
  quillane::gtk::WindowHooks hooks;
  hooks.adapt_services = [](quillane::WindowServices& services) {
    services.assets = [inner = services.assets](quillane::HttpRequest request, quillane::HttpReply reply) {
      quillane::bench::note_document_request();
      inner(std::move(request), [reply = std::move(reply)](quillane::HttpResponse response) {
        const auto type = response.headers.find("Content-Type");
        if (key.empty() && type != response.headers.end() && type->second.starts_with("text/html")) {
          static const std::regex pattern("const key = \"([0-9a-f]{64})\"");
          const std::string body(response.body.begin(), response.body.end());
          if (std::smatch found; std::regex_search(body, found, pattern)) key = found[1];
        }
        reply(std::move(response));
      });
    };
  };
  hooks.window_made = [](GtkWindow* window, WebKitWebView* view, const quillane::WindowConfig&) {
    quillane::bench::attach(view, window, "quillane", &key);
  };
  return quillane::host_main(hooks);
}
