/*
 * Tests the UTF-8 repair of invalid sequences and percent_decode's handling of malformed escapes.
 * Also tests that the content type is found whatever the case of its header name, and the format
 * of random_hex.
 */
#include "core/bridge/http_message.hpp"
#include "core/bridge/percent_decode.hpp"
#include "core/bridge/system_random.hpp"
#include "core/bridge/utf8.hpp"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(TextDecoding, ReplacesEachInvalidSequenceOnce) {
  struct Case {
    std::string in, out;
  };
  // r holds the bytes of the replacement character U+FFFD.
  const std::string r = "\xEF\xBF\xBD";
  // In the surrogate case, the second byte exceeds the 0x9F bound after 0xED, so only the lead
  // byte is dropped. The two remaining continuation bytes are each replaced alone, giving three r.
  // In the truncated cases, both bytes become one r.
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
  // "%G1" has a non-hex digit and "%4" has only one digit, so both stay as written.
  EXPECT_EQ(percent_decode("%G1%4"), "%G1%4");
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// Header names keep the case a producer wrote them in.
TEST(HeaderNames, TheContentTypeIsFoundWhateverTheCaseOfItsName) {
  for (const std::string name : {"Content-Type", "content-type", "CONTENT-TYPE"}) {
    const HttpResponse response{200, {{"Cache-Control", "no-store"}, {name, "text/plain"}}, {}};
    EXPECT_EQ(content_type(response), "text/plain") << name;
    EXPECT_TRUE(is_content_type_header(name));
  }
  // "Content-Typed" only starts with the name, so it does not match and no content type is found.
  EXPECT_EQ(content_type(HttpResponse{200, {{"Content-Typed", "x"}, {"Content-Length", "0"}}, {}}), "");
  EXPECT_FALSE(is_content_type_header("Content-Typ"));
}

TEST(SystemRandom, HexHasTwoLowerCaseDigitsPerByteAndDiffersEachTime) {
  const auto first = random_hex(16), second = random_hex(16);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  // This fails only if two independent 16-byte draws happen to be equal.
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace quillane
