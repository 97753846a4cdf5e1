/*
 * Tests how the asset protocol answers requests. Each case builds a protocol over the fixture
 * assets with fixed settings. The cases check which file or document a URL gets, its headers, and
 * how the Content-Security-Policy grows with digests and nonces. They also check the keys derived
 * from URLs and serving under a plain http origin.
 */
#include "core/assets/asset_protocol.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/assets/tests/fixture_assets.hpp"

namespace quillane {
namespace {

// The same text must come back as Access-Control-Allow-Origin, and it is the prefix asset_key
// strips from every URL below.
constexpr const char* origin = "quillane://localhost";
// There is no script-src here, so the handler's own script-src directive is appended after the
// configured text.
const std::string policy =
    "default-src 'self'; connect-src 'self' ipc: quillane-ipc://localhost; img-src 'self' data:; "
    "style-src 'self' 'unsafe-inline'; font-src 'self'";
// The injected script; its digest is listed globally, so it appears in every document's
// script-src.
const std::string bridge = "globalThis.__QUILLANE_IPC__ = {}";

AssetProtocol protocol() {
  AssetProtocolSettings settings;
  settings.origin = origin;
  settings.content_security_policy = policy;
  settings.global_script_digests = {script_digest(bridge)};
  // Only the about document carries a document-specific digest; it shows up in script-src after
  // the global one.
  settings.document_digests = {{"/index.html", {}}, {"/about.html", {{"'sha256-about'"}, {}}}};
  settings.injected_script = bridge;
  return AssetProtocol(fixture_assets(), settings);
}

// A new protocol for each request, so no state carries over from one call to the next.
HttpResponse get(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return protocol().handle(request);
}

std::string text(const HttpResponse& response) { return {response.body.begin(), response.body.end()}; }

// The "<absent>" marker lets a missing header be told apart from one with an empty value.
std::string header(const HttpResponse& response, const std::string& name) {
  const auto it = response.headers.find(name);
  return it == response.headers.end() ? "<absent>" : it->second;
}

// Empty when the policy has no such directive.
std::vector<std::string> sources_of(const std::string& csp, const std::string& directive) {
  const auto parsed = ContentSecurityPolicy::parse(csp);
  const auto* found = parsed.find(directive);
  return found ? found->sources : std::vector<std::string>{};
}

struct Route {
  std::string url;
  std::string file;  // fixture file whose bytes are served; "" for the document
  std::string content_type;
};

// URLs that name no held file fall back to the document with status 200. That covers a foreign or
// look-alike origin, traversal, an empty URL, bad escapes and a very long path. Held files are
// found despite a query, backslashes, doubled slashes or percent escapes, and "/guide" and
// "/guide/" reach guide/index.html.
TEST(AssetProtocol, AnswersEachUrlWithTheRightFileAndType) {
  const std::string long_path(100000, 'x');
  const std::vector<Route> routes = {
      {"quillane://localhost", "", "text/html"},
      {"quillane://localhost/", "", "text/html"},
      {"quillane://localhost/index.html?view=1#/class/3", "", "text/html"},
      {"quillane://localhost/?x#y", "", "text/html"},
      {"quillane://localhost/assets/", "", "text/html"},
      {"quillane://localhost/records", "", "text/html"},
      {"quillane://localhost/assets/missing.js", "", "text/html"},
      {"quillane://localhost/../index.html", "", "text/html"},
      {"quillane://localhost/" + long_path, "", "text/html"},
      {"quillane://localhost/%FF%00", "", "text/html"},
      {"https://elsewhere.example/assets/index-AbC1_x-9.js", "", "text/html"},
      {"quillane://localhostevil/assets/index-AbC1_x-9.js", "", "text/html"},
      {"", "", "text/html"},
      {"quillane://localhost/assets/index-AbC1_x-9.js", "assets/index-AbC1_x-9.js", "text/javascript"},
      {"quillane://localhost/assets/index-AbC1_x-9.js?v=2", "assets/index-AbC1_x-9.js", "text/javascript"},
      {"quillane://localhost/assets\\index-AbC1_x-9.js", "assets/index-AbC1_x-9.js", "text/javascript"},
      {"quillane://localhost//assets//index-AbC1_x-9.css", "assets/index-AbC1_x-9.css", "text/css"},
      {"quillane://localhost/assets/nunito-latin-400-normal-Qx3_aZ-1.woff2",
       "assets/nunito-latin-400-normal-Qx3_aZ-1.woff2", "application/font-woff"},
      {"quillane://localhost/assets/nunito-latin-400-normal-Qx3_aZ-1.woff",
       "assets/nunito-latin-400-normal-Qx3_aZ-1.woff", "application/font-woff"},
      {"quillane://localhost/assets/mark.svg", "assets/mark.svg", "image/svg+xml"},
      {"quillane://localhost/%61ssets/%E5%90%8D%E5%8D%95%20%E8%AF%B4%E6%98%8E.txt", "assets/名单 说明.txt",
       "text/plain"},
      {"quillane://localhost/guide", "guide/index.html", "text/html"},
      {"quillane://localhost/guide/", "guide/index.html", "text/html"},
  };
  for (const auto& route : routes) {
    SCOPED_TRACE(route.url.substr(0, 120));
    const auto response = get(route.url);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), origin);
    EXPECT_EQ(header(response, "Content-Type"), route.content_type);
    // The document is recognised by its app container and must carry a policy.
    if (route.file.empty()) {
      EXPECT_NE(text(response).find("<div id=\"app\"></div>"), std::string::npos) << "not the document";
      EXPECT_NE(header(response, "Content-Security-Policy"), "<absent>");
    } else if (!route.file.ends_with(".html")) {
      EXPECT_EQ(response.body, fixture_file(route.file));
      EXPECT_EQ(header(response, "Content-Security-Policy"), "<absent>");
    } else {
      EXPECT_NE(text(response).find("guide"), std::string::npos);
    }
  }
}

TEST(AssetProtocol, DocumentKeepsThePolicyAndAddsTheInjectedScriptDigest) {
  const auto first = get("quillane://localhost/");
  const auto second = get("quillane://localhost/index.html");
  EXPECT_EQ(first.body, second.body);
  EXPECT_EQ(header(first, "Content-Security-Policy"), header(second, "Content-Security-Policy"));

  const auto csp = header(first, "Content-Security-Policy");
  // The configured policy stays as it is, with script-src 'self' and the bridge's digest added at
  // the end.
  EXPECT_EQ(csp, policy + "; script-src 'self' " + script_digest(bridge));
  EXPECT_EQ(sources_of(csp, "style-src"), (std::vector<std::string>{"'self'", "'unsafe-inline'"}));

  // The bridge runs first: right after <head>, before the page's module.
  const auto body = text(first);
  const auto injected = body.find("<script>" + bridge + "</script>");
  ASSERT_NE(injected, std::string::npos) << body;
  // The offset 6 is the length of "<head>", so the script sits directly after the opening tag.
  EXPECT_EQ(injected, body.find("<head>") + 6);
  EXPECT_LT(injected, body.find("type=\"module\""));
  EXPECT_EQ(body.find("__QUILLANE_SCRIPT_NONCE__"), std::string::npos);
}

// The about document holds three nonce placeholders: the first two end up in script-src and the
// third in style-src.
TEST(AssetProtocol, PlaceholdersGetFreshNoncesInTheirOrder) {
  const auto first = get("quillane://localhost/about");
  const auto second = get("quillane://localhost/about");
  const std::regex nonce("nonce=\"(\\d+)\"");
  std::vector<std::string> nonces;
  const auto body = text(first);
  for (std::sregex_iterator it(body.begin(), body.end(), nonce), end; it != end; ++it) nonces.push_back((*it)[1]);
  ASSERT_EQ(nonces.size(), 3u) << body;
  EXPECT_EQ(std::set<std::string>(nonces.begin(), nonces.end()).size(), 3u);
  EXPECT_NE(first.body, second.body) << "nonces must be drawn per answer";

  const auto csp = header(first, "Content-Security-Policy");
  // The order is 'self', then the nonces in document order, then the global digest, then the
  // document's own.
  EXPECT_EQ(sources_of(csp, "script-src"),
            (std::vector<std::string>{"'self'", "'nonce-" + nonces[0] + "'", "'nonce-" + nonces[1] + "'",
                                      script_digest(bridge), "'sha256-about'"}));
  EXPECT_EQ(sources_of(csp, "style-src"),
            (std::vector<std::string>{"'self'", "'unsafe-inline'", "'nonce-" + nonces[2] + "'"}));
}

TEST(AssetProtocol, AssetKeyKeepsDotComponentsAndReplacesInvalidUtf8) {
  struct Case {
    std::string url, key;
  };
  // Root maps to /index.html, dot segments stay, and a trailing slash goes. An escaped slash
  // decodes, an invalid byte becomes U+FFFD, malformed escapes stay as written, and the fragment
  // is cut before decoding.
  const std::vector<Case> cases = {
      {"quillane://localhost", "/index.html"},
      {"quillane://localhost/a/./b/../c/", "/a/./b/../c"},
      {"quillane://localhost/a%2Fb", "/a/b"},
      {"quillane://localhost/a%FFb", "/a\xEF\xBF\xBD" "b"},
      {"quillane://localhost/a%zzb%4", "/a%zzb%4"},
      {"quillane://localhost/a#%2F", "/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(AssetProtocol::asset_key(c.url, origin), c.key) << c.url;
}

TEST(AssetProtocol, ServesUnderTheTestHostsHttpOrigin) {
  AssetProtocolSettings settings;
  settings.origin = "http://127.0.0.1:41234";
  settings.content_security_policy = policy;
  const AssetProtocol http(fixture_assets(), settings);
  HttpRequest request;
  request.url = "http://127.0.0.1:41234/assets/index-AbC1_x-9.css";
  const auto response = http.handle(request);
  EXPECT_EQ(header(response, "Content-Type"), "text/css");
  EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "http://127.0.0.1:41234");
  // Without digests or nonces the policy goes out as configured.
  request.url = "http://127.0.0.1:41234/";
  // With no digests, nonces or injected script, the document's policy is exactly the configured
  // text.
  EXPECT_EQ(header(http.handle(request), "Content-Security-Policy"), policy);
}

}  // namespace
}  // namespace quillane
