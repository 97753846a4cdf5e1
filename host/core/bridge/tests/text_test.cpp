#include "core/bridge/percent_decode.hpp"
#include "core/bridge/utf8.hpp"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(TextDecoding, ReplacesEachInvalidSequenceOnce) {
  struct Case {
    std::string in, out;
  };
  const std::string r = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"座位 seat", "座位 seat"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four-byte sequence kept
      {"a\xFF" "b", "a" + r + "b"},
      {"\xC0\xAF", r + r},                        // overlong form
      {"\xED\xA0\x80", r + r + r},                // surrogate
      {"\xE5\x90", r},                            // truncated at the end
      {"\xE5\x90" "x", r + "x"},                  // truncated in the middle
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.in), c.out) << c.in;
}

TEST(TextDecoding, PercentDecodeKeepsMalformedEscapes) {
  EXPECT_EQ(percent_decode("%E5%90%8D%20a%2f"), "名 a/");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%G1%4"), "%G1%4");
}

}  // namespace
}  // namespace quillane
