/*
 * Splits a URL into a lower-cased scheme, a lower-cased host and a port, and uses that split both
 * to build origin strings and to decide whether a call is local. is_local_call first compares the
 * page's origin with each configured origin. Failing that, it accepts an http or https page whose
 * host is "{protocol}.localhost" for one of the host's protocols.
 */
#include "config/permissions/calling_context.hpp"

#include <algorithm>
#include <cctype>

#include "core/bridge/ascii.hpp"

namespace quillane {
namespace {

struct Authority {
  std::string scheme, host, port;
};

bool parse(std::string_view url, Authority& out) {
  const auto separator = url.find("://");
  if (separator == std::string_view::npos || separator == 0) return false;
  out.scheme = ascii_lower(url.substr(0, separator));
  if (!std::all_of(out.scheme.begin(), out.scheme.end(),
                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }))
    return false;
  std::string_view authority = url.substr(separator + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // Parsers disagree on a backslash in the authority ("a\\@b"): no such page counts as any origin.
  if (authority.find('\\') != std::string_view::npos) return false;
  // Credentials before "@" are not part of the host ("http://127.0.0.1@elsewhere").
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  out.port.clear();
  // A bracketed IPv6 host holds colons of its own, so the port is read only after "]":
  // "[::1]:8080" gives host "[::1]" and port "8080".
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    if (close + 1 < host.size() && host[close + 1] == ':') out.port = std::string(host.substr(close + 2));
    host = host.substr(0, close + 1);
  } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
    out.port = std::string(host.substr(colon + 1));
    host = host.substr(0, colon);
  }
  if (host.empty()) return false;
  out.host = ascii_lower(host);
  return true;
}

}  // namespace

std::string url_origin(std::string_view url) {
  Authority parts;
  if (!parse(url, parts)) return {};
  std::string origin = parts.scheme + "://" + parts.host;
  if (!parts.port.empty()) origin += ":" + parts.port;
  return origin;
}

bool is_local_call(std::string_view page_url, const LocalPage& page) {
  Authority parts;
  if (!parse(page_url, parts)) return false;
  // Configured origins pass through url_origin as well, so their case does not matter. A
  // configured origin that fails to parse becomes "", and it can never equal this origin, which is
  // non-empty once parse has succeeded.
  const std::string origin = url_origin(page_url);
  for (const auto& local : page.origins)
    if (origin == url_origin(local)) return true;
  if (parts.scheme != "http" && parts.scheme != "https") return false;
  for (const auto& protocol : page.protocols)
    if (parts.host == ascii_lower(protocol) + ".localhost") return true;
  return false;
}

}  // namespace quillane
