/*
 * Parses, edits and prints content security policies, and computes the SHA-256 hash sources that
 * allow inline scripts. A policy is an ordered list of directives. parse keeps the text's order,
 * add_sources edits or appends in place, and to_string rebuilds the text in that order.
 */
#include "core/assets/content_security_policy.hpp"

#include <glib.h>

#include <algorithm>

namespace quillane {
namespace {

// The same five blank characters on which the policy text is split into words.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    const auto start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    // Runs of blanks yield no empty words.
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::string script_digest(std::string_view script_text) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(script_text.data()),
                    static_cast<gssize>(script_text.size()));
  // SHA-256 gives 32 bytes, whose base64 form is 44 characters. With "'sha256-" and the closing
  // quote, the result is 53 characters.
  guint8 hash[32];
  gsize length = sizeof hash;
  g_checksum_get_digest(checksum, hash, &length);
  g_checksum_free(checksum);
  gchar* encoded = g_base64_encode(hash, length);
  std::string source = std::string("'sha256-") + encoded + "'";
  g_free(encoded);
  return source;
}

ContentSecurityPolicy ContentSecurityPolicy::parse(std::string_view text) {
  ContentSecurityPolicy policy;
  while (!text.empty()) {
    // For example, "default-src 'self'; ; img-src data:" gives two directives: the empty segment
    // yields no words and is dropped.
    const auto end = text.find(';');
    auto parts = words(text.substr(0, end));
    if (!parts.empty()) {
      Directive directive{std::move(parts.front()), {}};
      directive.sources.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
      policy.directives_.push_back(std::move(directive));
    }
    // A trailing ';' leaves the text empty, which ends the loop.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return policy;
}

void ContentSecurityPolicy::add_sources(std::string_view name, const std::vector<std::string>& sources) {
  // Names are compared exactly, so a directive spelt in another letter case is not matched and a
  // second one is appended.
  auto it = std::find_if(directives_.begin(), directives_.end(), [&](const Directive& d) { return d.name == name; });
  if (it == directives_.end()) it = directives_.insert(directives_.end(), Directive{std::string(name), {}});
  auto add = [&](const std::string& source) {
    // Linear search keeps each source once and keeps the order of first appearance.
    if (std::find(it->sources.begin(), it->sources.end(), source) == it->sources.end()) it->sources.push_back(source);
  };
  add("'self'");
  for (const auto& source : sources) add(source);
}

const ContentSecurityPolicy::Directive* ContentSecurityPolicy::find(std::string_view name) const {
  const auto it = std::find_if(directives_.begin(), directives_.end(), [&](const Directive& d) { return d.name == name; });
  // The pointer is into the directive vector, so a later add_sources that appends a directive can
  // invalidate it.
  return it == directives_.end() ? nullptr : &*it;
}

std::string ContentSecurityPolicy::to_string() const {
  std::string out;
  for (const auto& directive : directives_) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (const auto& source : directive.sources) out += " " + source;
  }
  return out;
}

}  // namespace quillane
