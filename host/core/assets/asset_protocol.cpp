/*
 * Serves the page's files from the embedded asset table. A URL becomes a table key, and the key is
 * tried with ".html" and "/index.html" before falling back to the document. Non-HTML files go out
 * as stored. For HTML, the configured script is injected into the head and each nonce placeholder
 * is replaced with a fresh nonce. The nonces and hash sources are then merged into the configured
 * content security policy sent with the response.
 */
#include "core/assets/asset_protocol.hpp"

#include <cctype>
#include <stdexcept>

#include "core/assets/content_type.hpp"
#include "core/bridge/ascii.hpp"
#include "core/bridge/percent_decode.hpp"
#include "core/bridge/system_random.hpp"
#include "core/bridge/utf8.hpp"

namespace quillane {
namespace {

// The constructor requires this key, so the last look-up in handle() always finds an entry.
constexpr std::string_view document_key = "/index.html";

// Replaces each placeholder with a fresh nonce; answers the nonce sources in
// the order of the placeholders.
std::vector<std::string> replace_nonces(std::string& text, std::string_view placeholder) {
  std::vector<std::string> sources;
  // The search resumes after the inserted nonce, so the nonce's digits are never searched again.
  // Each placeholder gets its own random nonce.
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
    const auto nonce = std::to_string(random_u64());
    text.replace(at, placeholder.size(), nonce);
    at += nonce.size();
    sources.push_back("'nonce-" + nonce + "'");
  }
  return sources;
}

// Returns the index just after the closing '>' of the first "<tag" that is followed by '>' or a
// blank. Only the text is lowered, so tag must already be lowercase. For "head", "<header>" is
// skipped because 'e' follows. An opening with no '>' after it gives npos.
std::size_t find_tag_end(const std::string& text, std::string_view tag) {
  for (std::size_t at = 0; at + tag.size() < text.size(); ++at) {
    if (text[at] != '<') continue;
    bool match = true;
    for (std::size_t i = 0; i < tag.size() && match; ++i)
      match = ascii_lower(text[at + 1 + i]) == tag[i];
    if (!match) continue;
    const char after = at + 1 + tag.size() < text.size() ? text[at + 1 + tag.size()] : '\0';
    if (after != '>' && !std::isspace(static_cast<unsigned char>(after))) continue;
    const auto close = text.find('>', at);
    return close == std::string::npos ? std::string::npos : close + 1;
  }
  return std::string::npos;
}

// First thing in the head, so it runs before any script of the page.
void inject_script(std::string& document, const std::string& script) {
  auto at = find_tag_end(document, "head");
  if (at == std::string::npos) at = find_tag_end(document, "html");
  // With neither a head nor an html tag, the script goes at the very start.
  if (at == std::string::npos) at = 0;
  document.insert(at, "<script>" + script + "</script>");
}

template <typename List>
void append(std::vector<std::string>& to, const List& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

AssetProtocol::AssetProtocol(const EmbeddedAssetTable& table, AssetProtocolSettings settings)
    : table_(table), settings_(std::move(settings)) {
  if (!table_.find(document_key)) throw std::invalid_argument("asset table holds no /index.html");
}

std::string AssetProtocol::asset_key(std::string_view url, std::string_view origin) {
  // Query and fragment are cut first, so "?x=1" and "#/class/3" never reach the key.
  url = url.substr(0, url.find_first_of("?#"));
  std::string_view path;
  if (url.starts_with(origin)) {
    const auto rest = url.substr(origin.size());
    // A URL outside the origin, or a host that only begins with it, leaves path empty and so maps
    // to the document.
    if (rest.empty() || rest.front() == '/') path = rest;
  }
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = to_valid_utf8(percent_decode(path));
  if (decoded.empty()) return std::string(document_key);

  std::string key;
  std::size_t start = 0;
  // Splits on both '/' and '\' and drops empty components. For example, "/css//site.css/" loses
  // its trailing slash and becomes "/css/site.css".
  while (start <= decoded.size()) {
    const auto end = std::min(decoded.find_first_of("/\\", start), decoded.size());
    if (end > start) key += "/" + decoded.substr(start, end - start);
    start = end + 1;
  }
  return key.empty() ? std::string(document_key) : key;
}

HttpResponse AssetProtocol::handle(const HttpRequest& request) const {
  const auto key = asset_key(request.url, settings_.origin);
  const EmbeddedAsset* asset = nullptr;
  // Tried in order. For example, "/records/7" tries "/records/7", "/records/7.html",
  // "/records/7/index.html", then "/index.html", which the constructor guarantees.
  for (const auto& candidate : {key, key + ".html", key + "/index.html", std::string(document_key)}) {
    if ((asset = table_.find(candidate))) break;
  }

  HttpResponse response;
  response.status = 200;
  response.headers["Access-Control-Allow-Origin"] = settings_.origin;
  response.body = EmbeddedAssetTable::contents(*asset);
  // The type is chosen from the stored bytes, before any injection.
  response.headers["Content-Type"] = std::string(content_type_for(asset->path, response.body));
  if (!asset->path.ends_with(".html")) return response;

  // Invalid UTF-8 is repaired before the text is edited.
  std::string document = to_valid_utf8({reinterpret_cast<const char*>(response.body.data()), response.body.size()});
  if (!settings_.injected_script.empty()) inject_script(document, settings_.injected_script);

  // Placeholders are replaced after injection, so any placeholder in the injected script also gets
  // a nonce.
  std::vector<std::string> script_sources = replace_nonces(document, script_nonce_placeholder);
  std::vector<std::string> style_sources = replace_nonces(document, style_nonce_placeholder);
  append(script_sources, settings_.global_script_digests);
  if (const auto it = settings_.document_digests.find(asset->path); it != settings_.document_digests.end()) {
    append(script_sources, it->second.script);
    append(style_sources, it->second.style);
  }

  auto policy = ContentSecurityPolicy::parse(settings_.content_security_policy);
  // add_sources also adds 'self', so a directive is touched only when there is something to add.
  if (!script_sources.empty()) policy.add_sources("script-src", script_sources);
  if (!style_sources.empty()) policy.add_sources("style-src", style_sources);
  response.headers["Content-Security-Policy"] = policy.to_string();
  response.body.assign(document.begin(), document.end());
  return response;
}

}  // namespace quillane
