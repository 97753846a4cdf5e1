/*
 * Checks GlobPattern matching: "*" matches any run, "?" one character, brackets a class with "!"
 * negation and ranges, and backslash escapes. Matching is whole-text and case-sensitive, and
 * patterns that cannot compile are rejected.
 */
#include "core/plugins/glob_pattern.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillane {
namespace {

// Each case gives a pattern, a text and whether the whole text must match.
TEST(GlobPattern, MatchesRunsSingleCharactersAndClasses) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},         {"main", "main2", false},       {"main", "mai", false},
      {"main", "Main", false},        {"https://*", "https://a/b?c", true},
      {"https://*", "https:/", false}, {"https://*", "xhttps://a", false},
      {"http://*", "https://a", false}, {"mailto:*", "mailto:", true},
      {"w?n", "win", true},           {"w?n", "wn", false},           {"a*b*c", "aXXbYYbc", true},
      {"a*b*c", "aXXbYY", false},     {"[mw]ain", "wain", true},      {"[!m]ain", "main", false},
      {"[a-c]x", "bx", true},         {"[a-c]x", "dx", false},        {"[]]", "]", true},
      {"\\*", "*", true},             {"\\*", "a", false},            {"*", "", true},
  };
  // A fresh pattern is compiled for each case.
  for (const Case& c : cases)
    EXPECT_EQ(GlobPattern(c.pattern).matches(c.text), c.matches) << c.pattern << " on " << c.text;
}

// An unclosed class, a trailing backslash and a negation without a class each throw
// invalid_argument.
TEST(GlobPattern, RefusesPatternsThatDoNotCompile) {
  for (const char* broken : {"[abc", "main\\", "[!"}) EXPECT_THROW(GlobPattern{broken}, std::invalid_argument) << broken;
}

}  // namespace
}  // namespace quillane
