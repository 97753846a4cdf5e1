// A glob pattern compiled once: "*" any run of characters (the separator "/"
// included), "?" one character, "[abc]", "[a-z]" and "[!a-z]" (or "[^a-z]")
// one character of a class; "\" makes the next character literal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillane {

class GlobPattern {
 public:
  // Throws std::invalid_argument for a class that is never closed or a
  // trailing "\".
  explicit GlobPattern(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& text() const { return text_; }

 private:
  struct Range {
    unsigned char low, high;
  };
  struct Token {
    enum class Kind { literal, any_one, any_run, char_class } kind;
    unsigned char literal = 0;
    bool negated = false;
    std::vector<Range> ranges;
    bool accepts(unsigned char c) const;
  };
  std::string text_;
  std::vector<Token> tokens_;
};

}  // namespace quillane
