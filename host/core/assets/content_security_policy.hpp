// The policy step for a served document: the configured policy, plus the
// script and style sources that the document's inline content needs.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillane {

// Hash sources per document, keyed by asset key ("/index.html").
struct DocumentDigests {
  std::vector<std::string> script;
  std::vector<std::string> style;
};
using DocumentDigestTable = std::map<std::string, DocumentDigests, std::less<>>;

// "'sha256-" + base64 of the SHA-256 of the text + "'" (53 characters).
std::string script_digest(std::string_view script_text);

// A policy as an ordered list of directives, each a name and its sources.
class ContentSecurityPolicy {
 public:
  struct Directive {
    std::string name;
    std::vector<std::string> sources;
  };

  // Splits at ";" into directives and each at blanks into name and sources;
  // empty directives are dropped.
  static ContentSecurityPolicy parse(std::string_view text);

  // Creates the directive when absent, adds "'self'" unless present, then the
  // given sources in order (each once).
  void add_sources(std::string_view directive, const std::vector<std::string>& sources);

  const Directive* find(std::string_view name) const;
  const std::vector<Directive>& directives() const { return directives_; }

  // "name source source; name source".
  std::string to_string() const;

 private:
  std::vector<Directive> directives_;
};

}  // namespace quillane
