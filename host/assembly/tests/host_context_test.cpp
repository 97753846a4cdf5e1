/*
 * Tests build_context directly. The record's identity and window must reach the context, and the
 * served document must admit exactly its inline bridge script by digest. The bridge must accept
 * the document's key only from the main window on the local page. Served fetches the root document
 * once and pulls out the policy, the first inline script and the key it carries. Ping answers
 * app|version, so a call can pass through a real dispatcher.
 */
#include "assembly/host_context.hpp"

#include <gtest/gtest.h>

#include <future>

#include "config/configuration_record.hpp"
#include "assembly/build_host.hpp"
#include "core/assets/page_assets.hpp"
#include "core/ipc/ipc_endpoint.hpp"

namespace quillane {
namespace {

// Stands in under a granted name that no real service of this host answers.
class Ping final : public Plugin {
 public:
  std::string_view name() const override { return "app"; }
  bool has_command(std::string_view command) const override { return command == "version"; }
  CommandResponse run(std::string_view, const CommandRequest&) override { return CommandResponse::ok("pong"); }
};

// The text between the first `open` and the `close` after it; empty if either is missing.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
  // Searching from start + open.size() stops the close tag matching inside open itself. For
  // between("a<b>c</b>", "<b>", "</b>"), start is 1, end is 5, and the result is the one character
  // at 4, "c".
  const auto start = text.find(open);
  if (start == std::string::npos) return {};
  const auto end = text.find(close, start + open.size());
  return end == std::string::npos ? std::string() : text.substr(start + open.size(), end - start - open.size());
}

struct Served {
  // Set as a member default so the constructor body can use it; each Served makes its own invoke
  // key, which the second-start comparison depends on.
  AppContext context = build_context(page_assets(), configured_origin(), make_invoke_key(), {});
  std::string document;
  std::string policy;
  std::string inline_script;
  std::string key;

  Served() {
    HttpRequest request;
    request.url = "quillane://localhost/";
    const auto response = context.assets(request);
    document.assign(response.body.begin(), response.body.end());
    policy = response.headers.at("Content-Security-Policy");
    // Found by hand: std::regex recurses once a character, and the inline
    // script is long enough to overflow a sanitized test's stack.
    inline_script = between(document, "<script>", "</script>");
    // The key is read back out of the script text, so the tests use the key the page actually
    // receives.
    key = between(inline_script, "const key = \"", "\"");
  }
};

HttpResponse call(const IpcHandler& ipc, const std::string& key, CallingContext context) {
  HttpRequest request;
  request.method = "POST";
  // The path is the command name plugin:app|version percent-encoded, %3A for ':' and %7C for '|'.
  request.url = "quillane-ipc://localhost/plugin%3Aapp%7Cversion";
  request.headers = {{"content-type", "application/json"}, {"quillane-invoke-key", key}};
  request.body = {'{', '}'};
  std::promise<HttpResponse> answer;
  ipc(request, std::move(context), [&](HttpResponse r) { answer.set_value(std::move(r)); });
  return answer.get_future().get();
}

TEST(BuildContext, CarriesTheRecordsWindowAndIdentity) {
  const auto context = build_context(page_assets(), configured_origin(), make_invoke_key(), {});
  EXPECT_EQ(context.identifier, "com.quillane.app");
  ASSERT_EQ(context.windows.size(), 1u);
  EXPECT_EQ(context.windows[0].label, "main");
  EXPECT_EQ(context.asset_scheme, "quillane");
  EXPECT_EQ(context.ipc_scheme, "quillane-ipc");
  EXPECT_EQ(context.default_window_icon.rgba.size(), 4096u);
  ASSERT_TRUE(context.authority && context.assets && context.connect_bridge);
}

TEST(BuildContext, DocumentAdmitsExactlyTheInjectedBridgeScript) {
  Served served;
  ASSERT_FALSE(served.inline_script.empty()) << served.document;
  EXPECT_NE(served.inline_script.find("__QUILLANE_IPC__"), std::string::npos);
  EXPECT_NE(served.inline_script.find("quillane-ipc://localhost/"), std::string::npos);
  // The served policy is the record's policy plus a script-src clause naming 'self' and the inline
  // script's digest, so a browser enforcing it runs no other inline script.
  EXPECT_EQ(served.policy, configuration_record().content_security_policy + "; script-src 'self' " +
                               script_digest(served.inline_script));
  // A second start has another key, so its document and digest differ.
  Served again;
  EXPECT_NE(again.key, served.key);
  EXPECT_NE(again.policy, served.policy);
}

TEST(BuildContext, BridgeTakesTheDocumentsKeyFromTheMainWindowOnly) {
  Served served;
  ASSERT_EQ(served.key.size(), 64u);
  auto dispatcher = std::make_shared<Dispatcher>(std::vector<std::shared_ptr<Plugin>>{std::make_shared<Ping>()},
                                                 served.context.authority, std::make_shared<WorkerPool>(2));
  const auto ipc = served.context.connect_bridge(dispatcher);

  const auto ok = call(ipc, served.key, {"main", "main", "quillane://localhost/"});
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(std::string(ok.body.begin(), ok.body.end()), "\"pong\"");

  // A second window passes the key check but is refused by the authority, whose message comes back
  // in the body. A foreign page URL or a key other than the document's is rejected with status
  // 403.
  const auto other_window = call(ipc, served.key, {"second", "second", "quillane://localhost/"});
  EXPECT_EQ(std::string(other_window.body.begin(), other_window.body.end()),
            "\"Command plugin:app|version not allowed by ACL\"");
  EXPECT_EQ(call(ipc, served.key, {"main", "main", "https://example.org/"}).status, 403);
  EXPECT_EQ(call(ipc, std::string(64, '0'), {"main", "main", "quillane://localhost/"}).status, 403);
}

}  // namespace
}  // namespace quillane
