/*
 * Compiles a glob pattern into a token list once, then matches whole strings against it. The
 * constructor turns each pattern character or bracket class into a Token. matches walks the text
 * and the tokens together, and Token::accepts decides each single character.
 */
#include "core/plugins/glob_pattern.hpp"

#include <stdexcept>

namespace quillane {

bool GlobPattern::Token::accepts(unsigned char c) const {
  switch (kind) {
    case Kind::literal: return c == literal;
    case Kind::any_one:
    case Kind::any_run: return true;
    case Kind::char_class: {
      bool inside = false;
      // A class accepts c when any of its ranges holds it, and negation flips that: [!a-z] accepts
      // 'A' but not 'q'.
      for (const Range& range : ranges) inside = inside || (c >= range.low && c <= range.high);
      return inside != negated;
    }
  }
  return false;
}

GlobPattern::GlobPattern(std::string_view pattern) : text_(pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto c = static_cast<unsigned char>(pattern[i]);
    Token token;
    if (c == '*') {
      // A star right after a star is dropped, so "**" compiles the same as "*".
      if (!tokens_.empty() && tokens_.back().kind == Token::Kind::any_run) continue;
      token.kind = Token::Kind::any_run;
    } else if (c == '?') {
      token.kind = Token::Kind::any_one;
    } else if (c == '\\') {
      if (i + 1 == pattern.size()) throw std::invalid_argument("glob pattern ends in an escape: " + text_);
      token.kind = Token::Kind::literal;
      token.literal = static_cast<unsigned char>(pattern[++i]);
    } else if (c == '[') {
      token.kind = Token::Kind::char_class;
      std::size_t j = i + 1;
      if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
        token.negated = true;
        ++j;
      }
      bool first = true;
      // The first character after "[" or "[!" is a member even when it is "]", so "[]a]" is a
      // class of ']' and 'a'.
      for (; j < pattern.size() && (first || pattern[j] != ']'); ++j, first = false) {
        const auto low = static_cast<unsigned char>(pattern[j]);
        // "-" forms a range only when something other than "]" follows it, so in "[a-]" the "-" is
        // a member.
        if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
          token.ranges.push_back({low, static_cast<unsigned char>(pattern[j + 2])});
          j += 2;
        } else {
          token.ranges.push_back({low, low});
        }
      }
      if (j >= pattern.size()) throw std::invalid_argument("glob pattern has an unclosed class: " + text_);
      // i moves to the closing "]", and the loop's ++i then steps past it.
      i = j;
    } else {
      token.kind = Token::Kind::literal;
      token.literal = c;
    }
    tokens_.push_back(std::move(token));
  }
}

bool GlobPattern::matches(std::string_view text) const {
  // Greedy matching with one resume point: the last "*" seen takes one more character on a mismatch.
  std::size_t t = 0, p = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    // Each star records where to resume. On a later mismatch the star absorbs one more text
    // character and matching restarts just after the star.
    if (p < tokens_.size() && tokens_[p].kind == Token::Kind::any_run) {
      star = p++;
      resume = t;
    } else if (p < tokens_.size() && tokens_[p].accepts(static_cast<unsigned char>(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < tokens_.size() && tokens_[p].kind == Token::Kind::any_run) ++p;
  return p == tokens_.size();
}

}  // namespace quillane
