/*
 * Turns a file URL into a local path. The scheme is matched without regard to case and the query
 * and fragment are dropped. Only an empty host or localhost is accepted before the rest is
 * percent-decoded.
 */
#include "core/plugins/file_url.hpp"

#include <string>

#include "core/bridge/ascii.hpp"
#include "core/bridge/percent_decode.hpp"

namespace quillane {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return ascii_equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool is_file_url(std::string_view text) { return starts_with_ignoring_case(text, "file:"); }

std::optional<std::filesystem::path> file_url_to_path(std::string_view url) {
  if (!starts_with_ignoring_case(url, "file://")) return std::nullopt;
  std::string_view rest = url.substr(7);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  // The size test makes the prefix check an exact match, so a host such as localhost.example is
  // refused.
  const bool local = host.empty() || (host.size() == 9 && starts_with_ignoring_case(host, "localhost"));
  if (!local) return std::nullopt;
  return std::filesystem::path(percent_decode(rest.substr(slash)));
}

}  // namespace quillane
