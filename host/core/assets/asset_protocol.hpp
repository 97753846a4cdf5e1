// Answers the webview's requests for the page's origin from the embedded
// asset table: look-up with the document as fallback, content types, the
// origin header and, for documents, the content security policy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/assets/content_security_policy.hpp"
#include "core/assets/embedded_asset_table.hpp"
#include "core/bridge/http_message.hpp"

namespace quillane {

struct AssetProtocolSettings {
  // The page's origin without a trailing "/", e.g. "quillane://localhost" or
  // "http://127.0.0.1:41234". Sent as "Access-Control-Allow-Origin".
  std::string origin;
  // The configuration record's policy text.
  std::string content_security_policy;
  // Hash sources added to script-src of every document.
  std::vector<std::string> global_script_digests;
  DocumentDigestTable document_digests;
  // Placed as an inline <script> at the start of every document's head, so it
  // runs before the page's own module. Its digest (script_digest) must be in
  // global_script_digests or the webview will refuse it. Empty: nothing.
  std::string injected_script;
};

// Literal texts that a document may carry to ask for a fresh nonce.
inline constexpr std::string_view script_nonce_placeholder = "__QUILLANE_SCRIPT_NONCE__";
inline constexpr std::string_view style_nonce_placeholder = "__QUILLANE_STYLE_NONCE__";

class AssetProtocol {
 public:
  // The table must outlive the protocol (the embedded one lives for the process).
  AssetProtocol(const EmbeddedAssetTable& table, AssetProtocolSettings settings);

  // Any URL and method get an answer; a path the table does not hold gets the
  // document. Safe to call from several threads at once.
  HttpResponse handle(const HttpRequest& request) const;

  // The table key that a URL names before fallbacks: "/" + the path's
  // components, query and fragment cut, percent-escapes decoded.
  static std::string asset_key(std::string_view url, std::string_view origin);

  const AssetProtocolSettings& settings() const { return settings_; }

 private:
  const EmbeddedAssetTable& table_;
  AssetProtocolSettings settings_;
};

}  // namespace quillane
